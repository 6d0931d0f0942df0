target_sources(corvat_ui PRIVATE
  src/theme/BrandPalette.h src/theme/BrandPalette.cpp)
