target_sources(app PRIVATE src/ui/PointLayout.h src/ui/PointLayout.cpp)
