target_sources(corvat_ui PRIVATE
  src/i18n/CorvatLanguage.h src/i18n/CorvatLanguage.cpp
  src/i18n/KkCase.h src/i18n/KkCase.cpp
  src/i18n/CorvatStrings.h src/i18n/CorvatStrings.cpp)
target_sources(corvat_ui PRIVATE src/i18n/CorvatTexts.h src/i18n/CorvatTexts.cpp)
