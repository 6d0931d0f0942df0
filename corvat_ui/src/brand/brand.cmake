target_sources(corvat_ui PRIVATE
  src/brand/CorvatLink.h
  src/brand/TarvoPath.h src/brand/TarvoPath_p.h src/brand/TarvoPath.cpp
  src/brand/TarvoDrawing.h src/brand/TarvoDrawing.cpp src/brand/TarvoWordmark.inc
  src/brand/TarvoLogo.h src/brand/TarvoLogo.cpp)
