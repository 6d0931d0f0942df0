# The bind screen's wiring and failure texts, the disconnect dialog's state.
target_sources(app_core PRIVATE src/ui/BindScreen.h src/ui/BindScreen.cpp
  src/ui/DisconnectDialogState.h src/ui/DisconnectDialogState.cpp)
