target_sources(corvat_ui PRIVATE
  src/theme/BrandPalette.h src/theme/BrandPalette.cpp
  src/theme/CorvatColors.h src/theme/CorvatColors.cpp
  src/theme/CorvatThemeData.h src/theme/CorvatThemeData.cpp
  src/theme/CorvatFonts.h src/theme/CorvatFonts.cpp
  src/theme/CorvatTheme.h src/theme/CorvatTheme.cpp
  src/theme/ThemeQmlTypes.h
  src/theme/CorvatMotionState.h src/theme/CorvatMotionState.cpp
  src/theme/CorvatWheelScrollsAcross.h src/theme/CorvatWheelScrollsAcross.cpp)

# QML singletons among the theme's QML files.
set_source_files_properties(src/theme/CorvatMotion.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

# Inter, copied from the system's fonts-inter package into the library's resources
# (:/corvat/fonts/Inter-<Face>.otf), stored uncompressed (CorvatFonts.cpp hands them to
# the font database where they lie). Only the faces the screens use.
set(CORVAT_INTER_DIR /usr/share/fonts/opentype/inter CACHE PATH "Folder holding Inter-*.otf (Debian package fonts-inter)")
set(corvat_inter_files)
foreach(face Regular Medium SemiBold Bold ExtraBold)
  set(font_file ${CORVAT_INTER_DIR}/Inter-${face}.otf)
  if(NOT EXISTS ${font_file})
    message(FATAL_ERROR "${font_file} is missing: install the fonts-inter package or set CORVAT_INTER_DIR")
  endif()
  configure_file(${font_file} ${CMAKE_CURRENT_BINARY_DIR}/fonts/Inter-${face}.otf COPYONLY)
  list(APPEND corvat_inter_files ${CMAKE_CURRENT_BINARY_DIR}/fonts/Inter-${face}.otf)
endforeach()
qt_add_resources(corvat_ui corvat_fonts PREFIX /corvat/fonts OPTIONS --no-compress
  BASE ${CMAKE_CURRENT_BINARY_DIR}/fonts FILES ${corvat_inter_files})
