# The hotkey test presses keys through XTest and plays a second client.
if(UNIX AND NOT APPLE)
  target_link_libraries(orvane_oslayer_tests PRIVATE PkgConfig::X11LIBS)
endif()
