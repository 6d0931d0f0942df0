target_sources(corvat_ui PRIVATE
  src/connect/ServerErrors.h src/connect/ServerErrors.cpp
  src/connect/SignInFlow.h src/connect/SignInFlow.cpp)
