target_sources(app PRIVATE src/app/Startup.h src/app/Startup.cpp)
