# The tray host watch's test plays a StatusNotifierWatcher on a private bus:
# GIO's headers and libraries, without its compile flags (its -pthread would
# not match the tests' precompiled header).
if(UNIX AND NOT APPLE)
  target_include_directories(orvane_oslayer_tests SYSTEM PRIVATE ${GIO_INCLUDE_DIRS})
  target_link_libraries(orvane_oslayer_tests PRIVATE ${GIO_LINK_LIBRARIES})
endif()
