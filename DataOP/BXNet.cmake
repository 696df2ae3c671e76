# The binary protocol client with its record stores, the receiver overlay list and the
# idle casting classes.
set(BXNET_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(halvane_bxnet STATIC
  ${BXNET_DIR}/BXNetClient.cpp ${BXNET_DIR}/BXNetClientOnRsp.cpp ${BXNET_DIR}/BXFrame.cpp
  ${BXNET_DIR}/BXKeyLearning.cpp ${BXNET_DIR}/RuntimeStore.cpp
  ${BXNET_DIR}/SessionStore.cpp ${BXNET_DIR}/Rx.cpp ${BXNET_DIR}/KTBroadCast.cpp ${BXNET_DIR}/KTUnicast.cpp
  ${BXNET_DIR}/KT0707Multicast.cpp)
target_link_libraries(halvane_bxnet PUBLIC halvane_dataop halvane_core framework ws2_32 winmm)
