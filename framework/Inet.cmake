# WinINet session classes, apart so that only the parts that fetch files link WinINet.
add_library(framework_inet STATIC ${CMAKE_CURRENT_LIST_DIR}/Inet.cpp ${CMAKE_CURRENT_LIST_DIR}/Inet.h)
target_link_libraries(framework_inet PUBLIC framework wininet)
