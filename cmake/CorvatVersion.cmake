# The application's version and build number: the one place they are written.
# The main build and the Windows host's cross build both include this file; the
# header below carries them into C++ (the "X-Client" header, the update controller)
# and the Windows resource script reads the same variables.
set(CORVAT_APP_VERSION "0.1.0")
set(CORVAT_APP_BUILD 17)
# A build of another version, to test updating to it (scripts/windows.sh builds the next
# version's setup program so): -DCORVAT_VERSION_OVERRIDE=0.2.0+18.
if(CORVAT_VERSION_OVERRIDE)
  if(NOT CORVAT_VERSION_OVERRIDE MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)\\+([0-9]+)$")
    message(FATAL_ERROR "CORVAT_VERSION_OVERRIDE is VERSION+BUILD, e.g. 0.2.0+18")
  endif()
  set(CORVAT_APP_VERSION ${CMAKE_MATCH_1})
  set(CORVAT_APP_BUILD ${CMAKE_MATCH_2})
endif()
