target_sources(app_core PRIVATE src/app/Startup.h src/app/Startup.cpp)
