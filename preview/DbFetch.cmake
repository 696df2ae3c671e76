# The database fetch that the binary client's announcements start.
add_library(halvane_dbfetch STATIC ${CMAKE_CURRENT_LIST_DIR}/DbDownload.cpp ${CMAKE_CURRENT_LIST_DIR}/DbDownload.h)
target_link_libraries(halvane_dbfetch PUBLIC halvane_bxnet framework_inet halvane_core framework)
