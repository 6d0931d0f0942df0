target_sources(corvat_testsupport PRIVATE TestServer.h TestServer.cpp)
target_link_libraries(corvat_testsupport PUBLIC corvat_tlscert)
# The in-memory preferences and secure stores that tests give the code under test.
target_sources(corvat_testsupport PRIVATE MemoryStores.h MemoryStores.cpp PointStores.h)
target_link_libraries(corvat_testsupport PUBLIC corvat_ui)
# A loopback HTTP proxy (CONNECT and absolute-form requests) and a route that drops.
target_sources(corvat_testsupport PRIVATE TestProxy.h TestProxy.cpp)
target_sources(corvat_testsupport PRIVATE FloodServer.h FloodServer.cpp)
