#pragma once

// APP_EXPORT marks what the shared library `app` exports: its entry and nothing else
// (everything else is built with hidden visibility). CMake defines app_EXPORTS while
// it builds the library itself.
#if defined(_WIN32)
#  if defined(app_EXPORTS)
#    define APP_EXPORT __declspec(dllexport)
#  else
#    define APP_EXPORT __declspec(dllimport)
#  endif
#else
#  define APP_EXPORT __attribute__((visibility("default")))
#endif
