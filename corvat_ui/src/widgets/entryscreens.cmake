# The states of the entry screens (sign-in, branch choice, connection settings).
target_sources(corvat_ui PRIVATE
  src/widgets/CorvatSignInState.h src/widgets/CorvatSignInState_p.h src/widgets/CorvatSignInState.cpp
  src/widgets/CorvatBindPlaceState.h src/widgets/CorvatBindPlaceState_p.h src/widgets/CorvatBindPlaceState.cpp
  src/widgets/CorvatConnectionSettingsState.h src/widgets/CorvatConnectionSettingsState.cpp
  src/widgets/CorvatClipboard.h src/widgets/CorvatClipboard.cpp
  src/widgets/CorvatEntryPages.h src/widgets/CorvatEntryPages.cpp)
