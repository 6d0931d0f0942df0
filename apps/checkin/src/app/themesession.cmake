target_sources(app_core PRIVATE src/app/PointThemeSession.h src/app/PointThemeSession.cpp)
