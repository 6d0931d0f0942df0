target_sources(app PRIVATE src/app/PointThemeSession.h src/app/PointThemeSession.cpp)
