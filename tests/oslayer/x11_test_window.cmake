# The small X11 client the desktop tests open windows with.
if(UNIX AND NOT APPLE)
  add_executable(orvane_test_window x11_test_window.cpp)
  target_link_libraries(orvane_test_window PRIVATE PkgConfig::X11LIBS orvane_warnings)
  add_dependencies(orvane_oslayer_tests orvane_test_window)
  target_compile_definitions(orvane_oslayer_tests PRIVATE
    ORVANE_TEST_WINDOW="$<TARGET_FILE:orvane_test_window>")
endif()
