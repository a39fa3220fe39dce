# The quick compute box against Python's own arithmetic on random
# expressions (a probe program answers one query a line).
add_executable(orvane_quick_compute_probe ${CMAKE_CURRENT_SOURCE_DIR}/quick_compute_probe.cpp)
target_link_libraries(orvane_quick_compute_probe PRIVATE orvane_core orvane_warnings)
add_dependencies(orvane_core_tests orvane_quick_compute_probe)
add_test(NAME core.quick_compute_python
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/quick_compute_check.py $<TARGET_FILE:orvane_quick_compute_probe> 500)
set_tests_properties(core.quick_compute_python PROPERTIES LABELS core)
