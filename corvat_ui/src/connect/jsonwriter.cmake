target_sources(corvat_ui PRIVATE src/connect/JsonWriter.h src/connect/JsonWriter.cpp)
