target_sources(corvat_ui PRIVATE
  src/update/AppVersion.h src/update/AppVersion.cpp
  src/update/WindowsUpdateInstaller.h src/update/WindowsUpdateInstaller.cpp
  src/update/CorvatUpdate.h src/update/CorvatUpdate.cpp)
