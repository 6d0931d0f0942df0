# Lays out the point as it ships (the folder the setup program installs), from a Windows
# build of the main tree with Qt built for mingw-w64. Run in script mode, as the build's
# target tarvo_deploy does:
#
#   cmake -DBIN=<tree>/bin -DDIST=<folder> -DQT_PREFIX=<Qt for Windows> -DOBJDUMP=... -DSTRIP=...
#         -DQMLIMPORTSCANNER=... -DSOURCE=<repository> -DRUNTIME_DIRS=<dir;dir> -P deploy.cmake
#
# Result:
#   tarvo_checkin.exe                   the program (no Qt in it)
#   qt.conf                             Qt's plug-ins and QML modules are under data\
#   data\tarvo_engine.dll, data\app.dll the engine adapter and the application
#   data\*.dll                          every library they load: Qt's, QtKeychain, mingw's runtime
#   data\platforms, data\tls            the Windows platform and the schannel TLS plug-ins
#   data\qml\...                        the QML modules the application's QML imports
# Every program and library is stripped. Windows' own libraries are not copied: a library
# found in none of the folders below is taken to be the system's.
cmake_minimum_required(VERSION 3.24)
foreach(var BIN DIST QT_PREFIX OBJDUMP STRIP QMLIMPORTSCANNER SOURCE RUNTIME_DIRS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "deploy.cmake: pass -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${DIST}/data)
file(COPY ${BIN}/tarvo_checkin.exe DESTINATION ${DIST})
file(COPY ${BIN}/data/tarvo_engine.dll ${BIN}/data/app.dll DESTINATION ${DIST}/data)
file(WRITE ${DIST}/qt.conf "[Paths]\nPrefix = data\nPlugins = .\nQmlImports = qml\n")

# Plug-ins: Qt loads these by name, no import names them.
foreach(plugin platforms/qwindows.dll tls/qschannelbackend.dll)
  get_filename_component(folder ${plugin} DIRECTORY)
  file(COPY ${QT_PREFIX}/plugins/${plugin} DESTINATION ${DIST}/data/${folder})
endforeach()

# The QML modules the QML files import, as the host's qmlimportscanner finds them. A
# module's folder is copied without the folders of other modules inside it and without
# its type descriptions (for tools only).
execute_process(
  COMMAND ${QMLIMPORTSCANNER} -rootPath ${SOURCE}/apps/checkin/src -rootPath ${SOURCE}/corvat_ui/src
          -importPath ${QT_PREFIX}/qml
  OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
string(JSON count LENGTH "${imports}")
math(EXPR last "${count} - 1")
set(modules)
foreach(i RANGE ${last})
  string(JSON path ERROR_VARIABLE none GET "${imports}" ${i} path)
  if(NOT none AND path MATCHES "^${QT_PREFIX}/qml/")
    list(APPEND modules ${path})
  endif()
endforeach()
list(REMOVE_DUPLICATES modules)
foreach(module ${modules})
  file(RELATIVE_PATH relative ${QT_PREFIX}/qml ${module})
  file(GLOB entries LIST_DIRECTORIES false ${module}/*)
  list(FILTER entries EXCLUDE REGEX "\\.qmltypes$")
  file(COPY ${entries} DESTINATION ${DIST}/data/qml/${relative})
endforeach()

# Every library the libraries and plug-ins load, and theirs in turn.
set(search ${QT_PREFIX}/bin ${RUNTIME_DIRS})
file(GLOB_RECURSE pending ${DIST}/*.dll ${DIST}/*.exe)
set(seen)
while(pending)
  list(POP_FRONT pending binary)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
  foreach(entry ${names})
    string(REPLACE "DLL Name: " "" name "${entry}")
    string(TOLOWER ${name} key)
    if(key IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${key})
    foreach(dir ${search})
      if(EXISTS ${dir}/${name})
        file(COPY ${dir}/${name} DESTINATION ${DIST}/data)
        list(APPEND pending ${DIST}/data/${name})
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

file(GLOB_RECURSE binaries ${DIST}/*.dll ${DIST}/*.exe)
foreach(binary ${binaries})
  execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
