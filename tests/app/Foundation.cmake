halvane_add_gtest(app_foundation_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HelpersTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AppFoldersTest.cpp
  LIBS halvane_core)
halvane_add_gtest(app_startup_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
  LIBS shell32 NEEDS_DISPLAY ISOLATED_HOME TIMEOUT 120)
add_dependencies(app_startup_tests Halvane)
