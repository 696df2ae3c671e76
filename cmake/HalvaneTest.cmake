# halvane_add_gtest(<name> SOURCES <files...> [LIBS <libs...>] [NEEDS_DISPLAY] [OWN_DISPLAY] [ISOLATED_HOME])
# One GoogleTest executable, registered with ctest. In the cross build it runs under Wine
# through the emulator wrapper; NEEDS_DISPLAY and ISOLATED_HOME tell the wrapper what the
# test touches (a window on the X display, the Documents folder). OWN_DISPLAY runs it on an X
# display and Wine prefix of its own (tests that read the screen or move the real mouse).
function(halvane_add_gtest name)
  cmake_parse_arguments(T "NEEDS_DISPLAY;OWN_DISPLAY;ISOLATED_HOME" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} halvane_gtest_main)
  # Every suite links the shared test support; the native sanitizer build has none.
  if(TARGET halvane_test_support)
    target_link_libraries(${name} PRIVATE halvane_test_support)
  endif()
  if(T_OWN_DISPLAY)
    add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/own-display.sh $<TARGET_FILE:${name}> --gtest_color=no)
    set(T_NEEDS_DISPLAY ON)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  # Tells the emulator wrapper that the program prints as it starts (see wine-run.sh).
  set(env "HALVANE_TEST_PROGRAM=1")
  if(T_NEEDS_DISPLAY)
    list(APPEND env "HALVANE_NEEDS_DISPLAY=1")
  endif()
  if(T_ISOLATED_HOME)
    list(APPEND env "HALVANE_ISOLATED_HOME=1")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()
