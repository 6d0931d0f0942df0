target_sources(corvat_ui PRIVATE
  src/connect/NetworkLink.h src/connect/NetworkLink.cpp
  src/connect/NetworkDirectory.h src/connect/NetworkDirectory.cpp
  src/connect/NetworkJoin.h src/connect/NetworkJoin.cpp)
