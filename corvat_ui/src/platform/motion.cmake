target_sources(corvat_ui PRIVATE src/platform/PlatformMotion.h)
if(WIN32)
  target_sources(corvat_ui PRIVATE src/platform/PlatformMotion_win.cpp
    src/platform/WindowsSettings.h src/platform/WindowsSettings_win.cpp)
else()
  target_sources(corvat_ui PRIVATE src/platform/PlatformMotion_linux.cpp)
endif()
