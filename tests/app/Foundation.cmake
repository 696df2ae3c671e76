halvane_add_gtest(app_foundation_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HelpersTest.cpp
  LIBS halvane_core)
