target_sources(app PRIVATE src/app/Startup.h src/app/Startup.cpp)
target_sources(app PRIVATE src/app/CheckinFrame.h src/app/CheckinFrame.cpp)
