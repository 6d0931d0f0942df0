target_sources(app PRIVATE
  src/api/ServerAddress.h src/api/ServerAddress.cpp)
