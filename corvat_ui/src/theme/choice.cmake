target_sources(corvat_ui PRIVATE
  src/theme/SharedPreferencesThemeStore.h src/theme/SharedPreferencesThemeStore.cpp
  src/theme/CorvatThemeChoice.h src/theme/CorvatThemeChoice.cpp)
