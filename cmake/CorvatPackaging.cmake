# The Linux program installed and packed: `cmake --install` lays it out, `cpack` makes
# the Debian package tarvo-checkin from the same rules (README: "A branch computer on
# Linux"). The kiosk recipe's units and scripts come from host/linux/packaging/.
#
#   /usr/bin/tarvo-checkin                         -> ../lib/tarvo-checkin/tarvo_checkin
#   /usr/lib/tarvo-checkin/tarvo_checkin           the program
#   /usr/lib/tarvo-checkin/data/libapp.so          the application it loads
#   /usr/lib/tarvo-checkin/tarvo-keyring           the kiosk user's own keyring
#   /usr/lib/tarvo-checkin/tarvo-kiosk-session     the session cage runs
#   /usr/lib/systemd/user/tarvo-checkin.service    the point in the user's session
#   /usr/lib/systemd/user/tarvo-keyring.service    the keyring as a user service
#   /usr/lib/systemd/user/tarvo-kiosk.target       the kiosk's graphical session
#   /usr/lib/systemd/system/tarvo-kiosk@.service   cage on tty1 for the kiosk user
#   /usr/share/tarvo-checkin/org.freedesktop.secrets.service   the kiosk user's D-Bus entry
if(WIN32 OR NOT TARGET tarvo_checkin)
  return()
endif()

set(packaging ${PROJECT_SOURCE_DIR}/host/linux/packaging)
set(program_dir lib/tarvo-checkin)

# Both link only libraries of the system, whatever run path Qt's project set-up proposes.
set_target_properties(tarvo_checkin app PROPERTIES INSTALL_RPATH "")
install(TARGETS tarvo_checkin RUNTIME DESTINATION ${program_dir})
install(TARGETS app LIBRARY DESTINATION ${program_dir}/data)
file(CREATE_LINK ../${program_dir}/tarvo_checkin ${CMAKE_CURRENT_BINARY_DIR}/tarvo-checkin SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tarvo-checkin DESTINATION bin)
install(PROGRAMS ${packaging}/tarvo-keyring ${packaging}/tarvo-kiosk-session DESTINATION ${program_dir})
install(FILES ${packaging}/tarvo-checkin.service ${packaging}/tarvo-keyring.service ${packaging}/tarvo-kiosk.target
        DESTINATION lib/systemd/user)
install(FILES ${packaging}/tarvo-kiosk@.service DESTINATION lib/systemd/system)
install(FILES ${packaging}/org.freedesktop.secrets.service DESTINATION share/tarvo-checkin)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/tarvo-checkin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo-checkin)
set(CPACK_PACKAGE_VERSION ${CORVAT_APP_VERSION})
set(CPACK_PACKAGE_VENDOR Tarvo)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tarvo shift check-in point for a branch computer")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CORVAT_APP_BUILD})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarvo support")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries by what the program and the application link; the QML modules, the
# Wayland platform plug-in and the kiosk's compositor, keyring and session bus by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-shapes, \
qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qt6-qpa-plugins, qt6-wayland, \
gnome-keyring, dbus-user-session, cage, xwayland")
include(CPack)

if(CORVAT_BUILD_TESTS AND TARGET tarvo_devserver AND TARGET tarvo_devbind)
  # The package as built: its files, its links and its dependencies.
  add_test(NAME tst_debian_package COMMAND bash ${packaging}/package-test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(tst_debian_package PROPERTIES TIMEOUT 300)
  # The kiosk recipe under cage's headless backend (host/linux/packaging/kiosk-test.sh).
  add_test(NAME tst_kiosk_recipe COMMAND bash ${packaging}/kiosk-test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(tst_kiosk_recipe PROPERTIES TIMEOUT 180)
endif()
