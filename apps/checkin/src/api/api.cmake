target_sources(app PRIVATE
  src/api/ServerAddress.h src/api/ServerAddress.cpp
  src/api/PinnedClient.h src/api/PinnedClient.cpp)
