target_sources(app_core PRIVATE src/app/Startup.h src/app/Startup.cpp)
target_sources(app_core PRIVATE src/app/CheckinFrame.h src/app/CheckinFrame.cpp)
