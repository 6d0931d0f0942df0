target_sources(corvat_ui PRIVATE src/connect/JsonText.h src/connect/JsonText.cpp)
target_sources(corvat_ui PRIVATE src/connect/HttpExchange.h src/connect/HttpExchange.cpp)
