# Layered libraries and the QML module over them.
#
# A library of ours is a stack of layers, each a static library of one folder. A layer
# sees only its own headers and those of the layers below it: its folder is reached
# through an include root of its own (a folder in the build tree holding one link, named
# like the layer, to the source folder), so `#include "theme/X.h"` resolves only in a
# target that links the theme layer. An include against the order fails to compile.

# corvat_add_layer(<target> NAME <name> [OVER <lower layer>]
#                  SOURCES <files>... [QML_FILES <files>...] [QML_SINGLETONS <files>...])
#
# The static library <target> of the files of the current folder, included by others as
# "<name>/File.h". OVER names the layer directly below (and with it everything under it).
# QML_FILES are served by the QML module made over this layer with corvat_add_qml_module
# (QML_SINGLETONS, a part of them, are singletons). Every layer is position-independent
# and hidden, as it ends up inside the shared application library.
function(corvat_add_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "NAME;OVER" "SOURCES;QML_FILES;QML_SINGLETONS")
  if(L_UNPARSED_ARGUMENTS OR NOT L_NAME)
    message(FATAL_ERROR "corvat_add_layer(${target}): NAME is required; unexpected: ${L_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${target} STATIC ${L_SOURCES})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include-root)
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${L_NAME} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${L_OVER} PRIVATE corvat_warnings)
  # The moc data of the layer's types, for the QML module's registration.
  qt_extract_metatypes(${target} OUTPUT_FILES metatypes)
  list(TRANSFORM L_QML_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(TRANSFORM L_QML_SINGLETONS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_target_properties(${target} PROPERTIES CORVAT_METATYPES "${metatypes}" CORVAT_QML_FILES "${L_QML_FILES}"
                                             CORVAT_QML_SINGLETONS "${L_QML_SINGLETONS}")
endfunction()

# corvat_add_qml_module(<target> URI <uri> LAYERS <layers>... [DEPENDENCIES <modules>...])
#
# The static library <target> over LAYERS (linked publicly, so it brings all of them)
# carrying the QML module <uri>: the layers' C++ types marked QML_ELEMENT, QML_SINGLETON
# and the like, and their QML files, each served as qrc:/qt/qml/<uri>/<File>.qml whatever
# its folder. The static plugin <target>plugin results: a program or test links it, calls
# Q_IMPORT_QML_PLUGIN(<Uri>Plugin) and adds the import path "qrc:/qt/qml"; QML files say
# `import <uri>`. IMPORT_PATHS: where qmllint finds the modules of DEPENDENCIES built here.
function(corvat_add_qml_module target)
  cmake_parse_arguments(PARSE_ARGV 1 M "" "URI" "LAYERS;DEPENDENCIES;IMPORT_PATHS")
  if(M_UNPARSED_ARGUMENTS OR NOT M_URI OR NOT M_LAYERS)
    message(FATAL_ERROR "corvat_add_qml_module(${target}): URI and LAYERS are required; unexpected: ${M_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${target} STATIC)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PUBLIC ${M_LAYERS} PRIVATE corvat_warnings)

  set(qml_files)
  set(layer_metatypes)
  foreach(layer ${M_LAYERS})
    get_target_property(files ${layer} CORVAT_QML_FILES)
    get_target_property(singletons ${layer} CORVAT_QML_SINGLETONS)
    get_target_property(metatypes ${layer} CORVAT_METATYPES)
    list(APPEND qml_files ${files})
    list(APPEND layer_metatypes ${metatypes})
    if(singletons)
      set_source_files_properties(${singletons} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
    # The generated type registrations include each layer's headers by bare name.
    get_target_property(layer_dir ${layer} SOURCE_DIR)
    target_include_directories(${target} PRIVATE ${layer_dir})
  endforeach()
  foreach(qml_file ${qml_files})
    get_filename_component(qml_name ${qml_file} NAME)
    set_source_files_properties(${qml_file} PROPERTIES QT_RESOURCE_ALIAS ${qml_name})
  endforeach()

  # Qt registers the types of the module's own target; here they are the layers'. Their
  # moc data, joined, stands in for this target's own (which has no types), so that Qt's
  # registration and type description cover every layer.
  string(TOLOWER "${target}" name)
  set(joined ${CMAKE_CURRENT_BINARY_DIR}/meta_types/${name}_layers_metatypes.json)
  add_custom_command(OUTPUT ${joined}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${joined}" "-DINPUTS=${layer_metatypes}"
            -P ${PROJECT_SOURCE_DIR}/cmake/CorvatJoinMetatypes.cmake
    DEPENDS ${layer_metatypes} ${PROJECT_SOURCE_DIR}/cmake/CorvatJoinMetatypes.cmake
    COMMENT "Joining the moc data of the layers of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${joined})
  set_source_files_properties(${joined} PROPERTIES HEADER_FILE_ONLY TRUE)
  set_target_properties(${target} PROPERTIES INTERFACE_QT_MODULE_HAS_META_TYPES YES
                                             INTERFACE_QT_META_TYPES_BUILD_FILE ${joined})

  qt_add_qml_module(${target}
    URI ${M_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    QML_FILES ${qml_files}
    OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/qml/${M_URI}
    DEPENDENCIES QtQuick ${M_DEPENDENCIES}
    IMPORT_PATH ${M_IMPORT_PATHS})
  # QML is compiled to byte code only: the C++ that qmlcachegen would generate from it is
  # not ours and does not build free of our warnings.
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS "--only-bytecode")
  # The byte-code loader Qt generates takes this library's options; one of our warnings
  # fires inside Qt's own header there.
  if(TARGET ${target}_qmlcache)
    target_compile_options(${target}_qmlcache PRIVATE -Wno-null-dereference)
  endif()
endfunction()
