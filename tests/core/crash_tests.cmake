# The crash-report tests: a fake crash-report service (cpp-httplib) and a
# small program that crashes on purpose, run as a child process.
target_link_libraries(orvane_core_tests PRIVATE PkgConfig::HTTPLIB)

add_executable(orvane_crash_child ${CMAKE_CURRENT_SOURCE_DIR}/crash_child.cpp)
target_link_libraries(orvane_crash_child PRIVATE orvane_core orvane_warnings)
add_dependencies(orvane_core_tests orvane_crash_child)
orvane_checkout_paths(orvane_core_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/crash_report_test.cpp
                      ${CMAKE_CURRENT_SOURCE_DIR}/run_marker_test.cpp
                      DEFINES ORVANE_CRASH_CHILD="$<TARGET_FILE:orvane_crash_child>")
