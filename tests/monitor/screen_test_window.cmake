# A small X client for the screenshot test on a private Xvfb display.
if(UNIX AND NOT APPLE)
  add_executable(orvane_screen_test_window ${CMAKE_CURRENT_SOURCE_DIR}/screen_test_window.cpp)
  target_link_libraries(orvane_screen_test_window PRIVATE PkgConfig::X11LIBS orvane_warnings)
  add_dependencies(orvane_monitor_tests orvane_screen_test_window)
  orvane_checkout_paths(orvane_monitor_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/screen_x11_test.cpp
    DEFINES ORVANE_SCREEN_TEST_WINDOW="$<TARGET_FILE:orvane_screen_test_window>")
endif()
