target_sources(app_core PRIVATE
  src/i18n/Strings.h src/i18n/Strings.cpp
  src/i18n/PointTexts.h src/i18n/PointTexts.cpp)
