# The DNS filter over the NetworkManager backend against python3-dbusmock's
# NetworkManager on a private system bus (skipped without dbus-daemon or
# python3-dbusmock).  The system's own python3 is used: dbusmock and the
# dbus bindings are Debian packages.
if(UNIX AND NOT APPLE)
  add_executable(orvane_nm_dns_driver ${CMAKE_CURRENT_SOURCE_DIR}/nm_dns_driver.cpp)
  target_link_libraries(orvane_nm_dns_driver PRIVATE orvane_monitor Qt6::Core orvane_warnings)
  add_dependencies(orvane_monitor_tests orvane_nm_dns_driver)
  add_test(NAME monitor.nm_dns_dbusmock
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/nm_dns_dbusmock.py $<TARGET_FILE:orvane_nm_dns_driver>)
  set_tests_properties(monitor.nm_dns_dbusmock PROPERTIES LABELS monitor SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
