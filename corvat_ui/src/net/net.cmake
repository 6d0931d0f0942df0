target_sources(corvat_ui PRIVATE src/net/JsonRequest.h src/net/JsonRequest.cpp)
