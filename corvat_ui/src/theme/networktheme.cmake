target_sources(corvat_ui PRIVATE
  src/theme/NetworkTheme.h src/theme/NetworkTheme.cpp
  src/theme/NetworkThemeBuilder.h src/theme/NetworkThemeBuilder_p.h src/theme/NetworkThemeBuilder.cpp)
