# Precompiled headers: one for the libraries and programs, one for the tests, each
# compiled once per tree and reused by every target of its kind. GCC takes a
# precompiled header only when the macros it depends on agree (-Winvalid-pch says so
# otherwise): the tests' one is made with Qt Gui in force, as every test but the
# Qt-Network-only ones has it, and the tests go without Qt Test's folder macros, which
# differ from test to test (no test looks up test data by them).
option(CORVAT_PCH "Precompile the common headers once per tree" ON)
if(CORVAT_PCH)
  add_library(corvat_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/pch.cpp)
  target_link_libraries(corvat_pch PRIVATE Qt6::Core Qt6::Network QCoro6::Core corvat_warnings)
  target_precompile_headers(corvat_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/CorvatPch.h)
  if(CORVAT_BUILD_TESTS)
    add_library(corvat_test_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/test_pch.cpp)
    target_link_libraries(corvat_test_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Network Qt6::Test QCoro6::Core
                          corvat_warnings)
    target_compile_options(corvat_test_pch PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
    target_precompile_headers(corvat_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/CorvatTestPch.h)
  endif()
endif()

# A test program: the tests' header when it has Qt Gui (through one of our libraries
# that bring it), the libraries' one otherwise.
function(corvat_use_test_pch target)
  if(NOT CORVAT_PCH)
    return()
  endif()
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  set(gui FALSE)
  foreach(lib ${ARGN})
    if(lib MATCHES "^(corvat_ui|app_core|corvat_qmltest|corvat_testsupport|tarvo_devserver_core|Qt6::Gui|Qt6::Quick)$")
      set(gui TRUE)
    endif()
  endforeach()
  if(gui)
    target_precompile_headers(${target} REUSE_FROM corvat_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM corvat_pch)
  endif()
endfunction()

# Gives every library and program of ours (a target linking corvat_warnings) under
# `dir` the libraries' precompiled header, unless it has one already (the tests).
# Called once at the end of the top-level list, so new folders need nothing.
function(corvat_apply_pch dir)
  if(NOT CORVAT_PCH)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" OR target MATCHES "^corvat_(test_)?pch$")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(own ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(links AND "corvat_warnings" IN_LIST links AND NOT own)
      target_precompile_headers(${target} REUSE_FROM corvat_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    corvat_apply_pch(${subdir})
  endforeach()
endfunction()
