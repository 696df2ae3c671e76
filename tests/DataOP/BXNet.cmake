# Binary protocol client, record stores, overlay list and casting group.
set(BXT ${CMAKE_CURRENT_LIST_DIR})
halvane_add_gtest(bxnet_unit_tests
  SOURCES ${BXT}/BXFrameTest.cpp ${BXT}/RuntimeStoreTest.cpp ${BXT}/SessionStoreTest.cpp
  LIBS halvane_bxnet)
halvane_add_gtest(bxnet_link_tests
  SOURCES ${BXT}/BXNetClientTest.cpp ${BXT}/RxTest.cpp ${BXT}/CastTest.cpp
  LIBS halvane_bxnet NEEDS_DISPLAY TIMEOUT 180)
