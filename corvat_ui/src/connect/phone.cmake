target_sources(corvat_ui PRIVATE src/connect/Phone.h src/connect/Phone.cpp)
target_sources(corvat_ui PRIVATE src/connect/PhoneSignIn.h src/connect/PhoneSignIn.cpp)
target_sources(corvat_ui PRIVATE src/connect/PhoneQml.h src/connect/PhoneQml.cpp)
