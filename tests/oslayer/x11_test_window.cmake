# The small X11 client the desktop tests open windows with.
if(UNIX AND NOT APPLE)
  add_executable(orvane_test_window x11_test_window.cpp)
  target_link_libraries(orvane_test_window PRIVATE PkgConfig::X11LIBS orvane_warnings)
  add_dependencies(orvane_oslayer_tests orvane_test_window)
  orvane_checkout_paths(orvane_oslayer_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/x11_foreground_test.cpp
    DEFINES ORVANE_TEST_WINDOW="$<TARGET_FILE:orvane_test_window>")
endif()
