# The log-on entry read by GLib's own desktop-entry parser and launcher (a
# small C program), beside desktop-file-validate.
if(UNIX AND NOT APPLE)
  pkg_check_modules(GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)
  add_executable(orvane_desktop_entry_launch ${CMAKE_CURRENT_SOURCE_DIR}/desktop_entry_launch.c)
  target_link_libraries(orvane_desktop_entry_launch PRIVATE PkgConfig::GIO_UNIX orvane_warnings)
  add_dependencies(orvane_core_tests orvane_desktop_entry_launch)
  orvane_checkout_paths(orvane_core_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/autostart_test.cpp
                        DEFINES ORVANE_DESKTOP_ENTRY_LAUNCH="$<TARGET_FILE:orvane_desktop_entry_launch>")
endif()
