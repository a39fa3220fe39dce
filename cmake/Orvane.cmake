# Shared compile settings for every target of the project.
add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)

if(ORVANE_ASAN AND ORVANE_TSAN)
  message(FATAL_ERROR "ORVANE_ASAN and ORVANE_TSAN cannot be combined")
endif()
if(ORVANE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(ORVANE_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# orvane_library(NAME SOURCES ... DEPS ... [PCH headers...])
function(orvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PCH" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE orvane_warnings)
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# orvane_test(NAME LABEL SOURCES ... DEPS ... [GUI])
# GUI tests get a QApplication (offscreen); the others a QCoreApplication.
function(orvane_test name)
  cmake_parse_arguments(ARG "GUI" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  if(ARG_GUI)
    set(test_main orvane_test_main_gui)
  else()
    set(test_main orvane_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${test_main} GTest::gtest GTest::gmock orvane_warnings)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <nlohmann/json.hpp>)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};ORVANE_BINARY_DIR=${PROJECT_BINARY_DIR}"
               TIMEOUT 120)
endfunction()
