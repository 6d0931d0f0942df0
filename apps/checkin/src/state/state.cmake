target_sources(app_core PRIVATE
  src/state/PointModel.h src/state/PointModel.cpp
  src/state/ServerClock.h src/state/ServerClock.cpp
  src/state/PointController.h src/state/PointController.cpp
  src/state/BindingAdmin.h src/state/PointAdmin.cpp)
