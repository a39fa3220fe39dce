# The engine's capture on a private Xvfb display, of the small X window the
# monitor's screenshot test opens too.
if(UNIX AND NOT APPLE AND TARGET orvane_screen_test_window)
  add_dependencies(orvane_ai_tests orvane_screen_test_window)
  target_compile_definitions(orvane_ai_tests PRIVATE
    ORVANE_SCREEN_TEST_WINDOW="$<TARGET_FILE:orvane_screen_test_window>")
endif()
