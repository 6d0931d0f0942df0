# The application's version and build number: the one place they are written.
# The main build and the Windows host's cross build both include this file; the
# header below carries them into C++ (the "X-Client" header, the update controller)
# and the Windows resource script reads the same variables.
set(CORVAT_APP_VERSION "0.1.0")
set(CORVAT_APP_BUILD 17)
