// OpenSSL, left to itself, frees its state in an exit handler. A thread that ends after
// that handler has run loses its own part of the state, its error queue and its two
// random generators, which the leak check then reports. Qt's network thread does end so:
// QNetworkAccessManager waits for the thread's event loop to finish, and the thread
// itself ends a moment later, on a loaded machine after main has returned. Asked before
// its first use, OpenSSL keeps its state until the process is gone, and every thread
// frees its own part as it ends.
// Compiled into every program of the sanitizer trees (see the top-level CMakeLists.txt).
#include <openssl/crypto.h>

namespace {
[[maybe_unused]] const bool openSslKeptAtExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}
