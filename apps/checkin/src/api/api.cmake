target_sources(app_core PRIVATE
  src/api/ServerAddress.h src/api/ServerAddress.cpp
  src/api/PointApi.h src/api/PointApi.cpp
  src/api/PinnedClient.h src/api/PinnedClient.cpp
  src/api/PointLog.h src/api/PointLog.cpp)
