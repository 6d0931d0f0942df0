@echo off
rem Lays out the point for its setup program and builds the setup program.
rem   deploy.cmd [build folder] [dist folder] [folder of further libraries]
rem Run on a Windows build machine from a Qt command prompt (windeployqt on PATH, Inno
rem Setup's iscc too) after building the main tree with Qt there. Result: the dist folder
rem with tarvo_checkin.exe and data\ (the engine adapter, the application library, the
rem libraries they use, Qt's libraries, plug-ins and QML modules), and the setup program.
setlocal
set BUILD=%~1
set DIST=%~2
if "%BUILD%"=="" set BUILD=build
if "%DIST%"=="" set DIST=dist
set SOURCE=%~dp0..\..\..

if exist "%DIST%" rmdir /s /q "%DIST%"
mkdir "%DIST%\data" || exit /b 1
copy /y "%BUILD%\bin\tarvo_checkin.exe" "%DIST%\" || exit /b 1
rem tarvo_engine.dll and app.dll, then the libraries app.dll needs beyond Qt's
rem (QtKeychain, OpenSSL, QCoro when built shared), from the third argument's folder.
copy /y "%BUILD%\bin\data\*.dll" "%DIST%\data\" || exit /b 1
if not "%~3"=="" copy /y "%~3\*.dll" "%DIST%\data\" || exit /b 1
windeployqt --release --no-translations --compiler-runtime --dir "%DIST%\data" ^
  --qmldir "%SOURCE%\apps\checkin" --qmldir "%SOURCE%\corvat_ui" ^
  "%DIST%\data\app.dll" "%DIST%\data\tarvo_engine.dll" || exit /b 1
rem Qt looks for its plug-ins and QML modules beside the program unless told otherwise.
(echo [Paths]& echo Prefix = data& echo Plugins = .& echo QmlImports = qml) > "%DIST%\qt.conf"

iscc /DDist="%CD%\%DIST%" "%BUILD%\host\win\tarvo_checkin.iss" || exit /b 1
