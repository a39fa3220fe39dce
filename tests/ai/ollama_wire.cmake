# The npm Ollama client (pinned in tests/peers) against the fake Ollama
# server; skipped (77) where node or the client is not installed.
add_executable(orvane_ollama_wire_check ${CMAKE_CURRENT_SOURCE_DIR}/ollama_wire_check.cpp)
target_link_libraries(orvane_ollama_wire_check PRIVATE orvane_ai orvane_fake_ollama Qt6::Core orvane_warnings)
target_compile_definitions(orvane_ollama_wire_check PRIVATE ORVANE_PEERS_DIR="${PROJECT_SOURCE_DIR}/tests/peers")
add_test(NAME ai.ollama_wire_check COMMAND orvane_ollama_wire_check)
set_tests_properties(ai.ollama_wire_check PROPERTIES LABELS ai TIMEOUT 120 SKIP_RETURN_CODE 77)
