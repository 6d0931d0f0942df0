# Precompiled headers, each compiled once per tree and reused by every target of its
# kind: corvat_pch (standard library, Qt Core and Network, QCoro) for every library and
# program, corvat_gui_pch (and Qt Gui, QML, Quick) for those over corvat_ui, and
# corvat_test_pch (and Qt Test) for the tests over corvat_ui. GCC takes a precompiled
# header only when the macros defined for it are defined alike for the file that uses
# it (-Winvalid-pch says so otherwise): hence one per set of Qt modules, and tests
# without Qt Test's folder macros, which differ from test to test (no test looks up
# test data by them).
option(CORVAT_PCH "Precompile the common headers once per tree" ON)
if(CORVAT_PCH)
  add_library(corvat_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/pch.cpp)
  target_link_libraries(corvat_pch PRIVATE Qt6::Core Qt6::Network QCoro6::Core corvat_warnings)
  target_precompile_headers(corvat_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/CorvatPch.h)
  add_library(corvat_gui_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/gui_pch.cpp)
  target_link_libraries(corvat_gui_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Network Qt6::Qml Qt6::Quick QCoro6::Core
                        corvat_warnings)
  target_precompile_headers(corvat_gui_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/CorvatGuiPch.h)
  if(CORVAT_BUILD_TESTS)
    add_library(corvat_test_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/test_pch.cpp)
    target_link_libraries(corvat_test_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Network Qt6::Qml Qt6::Quick Qt6::Test
                          QCoro6::Core corvat_warnings)
    target_compile_options(corvat_test_pch PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
    target_precompile_headers(corvat_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/CorvatTestPch.h)
  endif()
endif()

# Whether the libraries named bring Qt Quick (and with it Gui and QML).
function(corvat_over_quick result)
  set(quick FALSE)
  foreach(lib ${ARGN})
    if(lib MATCHES "^(corvat_ui|corvat_(platform|net|i18n|connect|theme|brand|widgets|update)|app_core|checkin_(i18n|api|state|ui|app)|app_coreplugin|corvat_uiplugin|corvat_qmltest|corvat_testsupport|tarvo_devserver_core|Qt6::Quick)$")
      set(quick TRUE)
    endif()
  endforeach()
  set(${result} ${quick} PARENT_SCOPE)
endfunction()

# A test program: the tests' header when it is over Qt Quick, the libraries' one
# otherwise.
function(corvat_use_test_pch target)
  if(NOT CORVAT_PCH)
    return()
  endif()
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  corvat_over_quick(quick ${ARGN})
  if(quick)
    target_precompile_headers(${target} REUSE_FROM corvat_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM corvat_pch)
  endif()
endfunction()

# Gives every library and program of ours (a target linking corvat_warnings) under
# `dir` the precompiled header of its kind, unless it has one already (the tests).
# Called once at the end of the top-level list, so new folders need nothing.
function(corvat_apply_pch dir)
  if(NOT CORVAT_PCH)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" OR target MATCHES "^corvat_(test_|gui_)?pch$")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(own ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(links AND "corvat_warnings" IN_LIST links AND NOT own)
      corvat_over_quick(quick ${links})
      if(quick)
        target_precompile_headers(${target} REUSE_FROM corvat_gui_pch)
      else()
        target_precompile_headers(${target} REUSE_FROM corvat_pch)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    corvat_apply_pch(${subdir})
  endforeach()
endfunction()
