target_sources(app PRIVATE src/i18n/Strings.h src/i18n/Strings.cpp)
