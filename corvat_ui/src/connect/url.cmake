target_sources(corvat_ui PRIVATE src/connect/UrlText.h src/connect/UrlText.cpp)
