# The engine's capture on a private Xvfb display, of the small X window the
# monitor's screenshot test opens too.
if(UNIX AND NOT APPLE AND TARGET orvane_screen_test_window)
  add_dependencies(orvane_ai_tests orvane_screen_test_window)
  orvane_checkout_paths(orvane_ai_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/screenshots_x11_test.cpp
    DEFINES ORVANE_SCREEN_TEST_WINDOW="$<TARGET_FILE:orvane_screen_test_window>")
endif()
