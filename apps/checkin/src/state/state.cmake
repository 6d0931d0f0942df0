target_sources(app_core PRIVATE
  src/state/PointModel.h src/state/PointModel.cpp
  src/state/ServerClock.h src/state/ServerClock.cpp
  src/state/PointController.h src/state/PointController_p.h src/state/PointController.cpp
  src/state/PointAdmin.h src/state/PointAdmin.cpp
  src/state/PointFailure.h src/state/PointFailure.cpp
  src/state/BindingAdmin.h)
