target_sources(corvat_ui PRIVATE src/widgets/CorvatQrCode.h src/widgets/CorvatQrCode_p.h src/widgets/CorvatQrCode.cpp)
target_link_libraries(corvat_ui PRIVATE PkgConfig::QRCODEGEN)
