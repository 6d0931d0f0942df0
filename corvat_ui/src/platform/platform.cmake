target_sources(corvat_ui PRIVATE
  src/platform/PrefsStore.h src/platform/PrefsStore.cpp
  src/platform/SecureStore.h src/platform/SecureStore.cpp
  src/platform/CorvatLog.h src/platform/CorvatLog.cpp
  src/platform/Detached.h
  src/platform/BuildAddresses.h src/platform/BuildAddresses.cpp)
