target_sources(app_core PRIVATE
  src/ui/PointLayout.h src/ui/PointLayout.cpp
  src/ui/PointClock.h src/ui/PointClock.cpp)
