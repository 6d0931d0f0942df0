target_sources(corvat_ui PRIVATE
  src/update/AppVersion.h src/update/AppVersion.cpp
  src/update/WindowsUpdateInstaller.h src/update/WindowsUpdateInstaller.cpp
  src/update/InstallerFetch.h src/update/InstallerFetch.cpp
  src/update/CorvatUpdate.h src/update/CorvatUpdate_p.h src/update/CorvatUpdate.cpp
  src/update/CorvatUpdateMobile.cpp
  src/update/CorvatUpdateViewModel.h src/update/CorvatUpdateViewModel.cpp
  src/update/CorvatUpdateLook.h src/update/CorvatUpdateLook.cpp
  src/update/CorvatUpdateScope.h src/update/CorvatUpdateScope.cpp)
