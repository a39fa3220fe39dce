# Two builds of a fake engine shim (a real shared library over no model):
# the interface version the program speaks, and another one.
foreach(variant IN ITEMS current other)
  add_library(orvane_fake_llm_shim_${variant} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fake_llm_shim.cpp)
  target_include_directories(orvane_fake_llm_shim_${variant} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(orvane_fake_llm_shim_${variant} PROPERTIES PREFIX "lib" AUTOMOC OFF CXX_VISIBILITY_PRESET hidden)
  target_link_libraries(orvane_fake_llm_shim_${variant} PRIVATE orvane_warnings)
  add_dependencies(orvane_ai_tests orvane_fake_llm_shim_${variant})
endforeach()
target_compile_definitions(orvane_fake_llm_shim_other PRIVATE FAKE_ABI=99)
orvane_checkout_paths(orvane_ai_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/llamacpp_provider_test.cpp
  DEFINES ORVANE_FAKE_LLM_SHIM="$<TARGET_FILE:orvane_fake_llm_shim_current>"
          ORVANE_FAKE_LLM_SHIM_OTHER="$<TARGET_FILE:orvane_fake_llm_shim_other>")
