# The HTTP client is tried against the fake Messages server.
target_link_libraries(orvane_core_tests PRIVATE orvane_fake_messages)
