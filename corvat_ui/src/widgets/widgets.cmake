target_sources(corvat_ui PRIVATE
  src/widgets/CorvatTextScale.h src/widgets/CorvatTextScale.cpp
  src/widgets/CorvatRules.h src/widgets/CorvatRules.cpp
  src/widgets/CorvatIcon.h src/widgets/CorvatIcon.cpp
  src/widgets/CorvatSharedTexts.h src/widgets/CorvatSharedTexts.cpp
  src/widgets/CorvatModals.h src/widgets/CorvatModals_p.h src/widgets/CorvatModals.cpp
  src/widgets/CorvatSystemBars.h src/widgets/CorvatSystemBars.cpp
  src/widgets/CorvatFiveTaps.h src/widgets/CorvatFiveTaps_p.h src/widgets/CorvatFiveTaps.cpp
  src/widgets/CorvatLogoImage.h src/widgets/CorvatLogoImage.cpp)

