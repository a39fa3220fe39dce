# Shared compile settings for every target of the project.
add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)

if(ORVANE_ASAN AND ORVANE_TSAN)
  message(FATAL_ERROR "ORVANE_ASAN and ORVANE_TSAN cannot be combined")
endif()
# Sanitizer builds keep line tables only (-g1): a report needs file and line,
# and full debug information of every test program, each linking the whole
# program statically, made an AddressSanitizer build folder over 40 GB.
# Even so, unoptimised instrumented code made each of the 260 test programs
# 150-600 MB, near 60 GB in all: they are built at -O1 (what the sanitizers
# advise for speed, and it keeps every check), and the linker drops the
# functions and data no one reaches.
if(ORVANE_ASAN OR ORVANE_TSAN)
  add_compile_options(-O1 -g1 -fno-omit-frame-pointer -ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
endif()
if(ORVANE_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

if(ORVANE_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A sanitizer build runs the same tests several times slower (a Debug build
# with AddressSanitizer takes minutes over the thousand-round race of the
# triggered-nudge list): the ctest deadlines of the test programs stretch by
# this factor there; what a test checks stays the same.
set(ORVANE_TEST_TIMEOUT_SCALE 1)
if(ORVANE_ASAN OR ORVANE_TSAN)
  set(ORVANE_TEST_TIMEOUT_SCALE 10)
endif()

if(ORVANE_FUZZ)
  # Coverage guidance and the sanitizers for everything; only the fuzz
  # programs link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# orvane_expose_headers(TARGET HEADERS...)
# Publishes exactly these headers of src/ to the target's users: each gets a
# link under build/include/<target>/ at its path below src/ ("core/log.h"),
# and that folder is the target's only include folder.  A library therefore
# sees its own headers and those of the libraries it links, never the rest of
# src/.  The folder is laid anew at every configure, so a header that moved
# to another library is no longer found here.
function(orvane_expose_headers target)
  set(stage "${PROJECT_BINARY_DIR}/include/${target}")
  file(REMOVE_RECURSE "${stage}")
  foreach(header IN LISTS ARGN)
    get_filename_component(abs "${header}" ABSOLUTE)
    if(NOT abs MATCHES "\\.h$")
      continue()
    endif()
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${abs}")
    get_filename_component(dir "${stage}/${rel}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${abs}" "${stage}/${rel}" COPY_ON_ERROR SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${stage}")
  else()
    target_include_directories(${target} PUBLIC "${stage}")
  endif()
endfunction()

# orvane_library(NAME SOURCES ... DEPS ... [PRIVATE_DEPS ...] [PCH headers...])
# DEPS are what the library's own headers need (its users get them too);
# PRIVATE_DEPS are used only inside its sources (users link them, since the
# library is static, but never see their headers or definitions).
function(orvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  orvane_expose_headers(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} orvane_warnings)
  # The meta-object compiler's step reruns only when a file it already knew
  # changed, so a header added to the folder would get no code of its own in
  # an existing build.  When the list of sources changes, the step's stamp
  # goes and the next build runs it again.
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt")
  string(REPLACE ";" "\n" source_list "${ARG_SOURCES}")
  set(old_list "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old_list)
  endif()
  if(NOT old_list STREQUAL "${source_list}")
    file(WRITE "${list_file}" "${source_list}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp")
  endif()
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# orvane_gtest_suites(TARGET LABELS labels... TIMEOUT seconds
#                     [ENVIRONMENT entries...] [RUN_SERIAL])
# Registers a GoogleTest program with ctest as one test per test suite
# (`TEST(Suite, ...)`), each running `--gtest_filter=Suite.*` in one process
# and named after the program and the suite: orvane_core_tests' suite
# TimeText is the test "core.TimeText" (two programs may hold suites of one
# name).
# One process per test cost every test a program start, a Qt application and
# its fonts, about 0.1 s of processor time: over the 3,600 tests a third of
# the whole suite's.  Like gtest_discover_tests in its PRE_TEST mode, the
# suites are listed when ctest runs, by the program itself, and listed again
# only when the program is newer than the list.  TIMEOUT is a test's
# deadline; a suite gets it once plus 20 s for each further test it holds.
# A suite whose tests were all skipped exits 77 (the shared test main) and
# reads as skipped.  Each requires the home check's fixture
# (tests/home_watch).  ELSEWHERE names suites the program's folder runs
# itself (under a time zone, say), which get no test of their own here.
# WHOLE adds one more test, "<short>.whole", that runs every suite of the
# program (but those run elsewhere) in one process, as the program itself
# runs: a suite that leaves application-wide state behind (a style, a font,
# a fake, a static) fails it for the suites after it, while each suite
# alone still passes.  Its deadline is the sum of the suites'.
function(orvane_gtest_suites name)
  cmake_parse_arguments(ARG "RUN_SERIAL;WHOLE" "TIMEOUT" "LABELS;ENVIRONMENT;ELSEWHERE" ${ARGN})
  string(REGEX REPLACE "^orvane_(.*)_tests$" "\\1" short "${name}")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  set(serial "")
  if(ARG_RUN_SERIAL)
    set(serial "RUN_SERIAL TRUE")
  endif()
  set(whole "")
  if(ARG_WHOLE)
    set(whole "
  if(_orvane_suites)
    set(_orvane_whole_args \"\")
    if(_orvane_elsewhere)
      list(TRANSFORM _orvane_elsewhere APPEND \".*\" OUTPUT_VARIABLE _orvane_away_filters)
      string(REPLACE \";\" \":\" _orvane_away_filters \"\${_orvane_away_filters}\")
      set(_orvane_whole_args \"--gtest_filter=-\${_orvane_away_filters}\")
    endif()
    add_test(\"${short}.whole\" \"\${_orvane_exe}\" \${_orvane_whole_args})
    set_tests_properties(\"${short}.whole\" PROPERTIES
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      LABELS [==[${ARG_LABELS};whole]==]
      ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]
      TIMEOUT \${_orvane_whole_timeout}
      SKIP_RETURN_CODE 77
      FIXTURES_REQUIRED orvane_home
      ${serial})
  endif()")
  endif()
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(_orvane_exe [==[$<TARGET_FILE:${name}>]==])
set(_orvane_list [==[${list_file}]==])
if(EXISTS \"\${_orvane_exe}\")
  if(NOT EXISTS \"\${_orvane_list}\" OR NOT \"\${_orvane_list}\" IS_NEWER_THAN \"\${_orvane_exe}\")
    set(EXE \"\${_orvane_exe}\")
    set(WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(LIST_FILE \"\${_orvane_list}\")
    include([==[${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake]==])
  endif()
  include(\"\${_orvane_list}\")
  set(_orvane_elsewhere [==[${ARG_ELSEWHERE}]==])
  set(_orvane_at 0)
  set(_orvane_whole_timeout 0)
  foreach(_orvane_suite IN LISTS _orvane_suites)
    list(GET _orvane_suite_cases \${_orvane_at} _orvane_cases)
    math(EXPR _orvane_at \"\${_orvane_at} + 1\")
    list(FIND _orvane_elsewhere \"\${_orvane_suite}\" _orvane_away)
    if(NOT _orvane_away EQUAL -1)
      continue()
    endif()
    math(EXPR _orvane_timeout \"${ARG_TIMEOUT} + 20 * (\${_orvane_cases} - 1)\")
    math(EXPR _orvane_whole_timeout \"\${_orvane_whole_timeout} + \${_orvane_timeout}\")
    add_test(\"${short}.\${_orvane_suite}\" \"\${_orvane_exe}\" \"--gtest_filter=\${_orvane_suite}.*\")
    set_tests_properties(\"${short}.\${_orvane_suite}\" PROPERTIES
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      LABELS [==[${ARG_LABELS}]==]
      ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]
      TIMEOUT \${_orvane_timeout}
      SKIP_RETURN_CODE 77
      FIXTURES_REQUIRED orvane_home
      ${serial})
  endforeach()${whole}
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# orvane_test(NAME LABEL SOURCES ... DEPS ... [GUI] [THREADS] [TIMEOUT seconds]
#             [SUITES_ELSEWHERE suites...])
# GUI tests get a QApplication (offscreen); the others a QCoreApplication.
# A GUI program also runs whole, every suite in one process ("<short>.whole").
# THREADS marks a program whose tests run threads side by side on purpose
# (workers, servers, the monitor, writers raced by readers): its tests get
# the label "threads" too, the set `scripts/test --tsan` runs.  TIMEOUT is
# one test's deadline (120 s unless given).
function(orvane_test name)
  cmake_parse_arguments(ARG "GUI;THREADS" "LABEL;TIMEOUT" "SOURCES;DEPS;SUITES_ELSEWHERE" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_GUI)
    set(test_main orvane_test_main_gui)
  else()
    set(test_main orvane_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${test_main} GTest::gtest GTest::gmock orvane_warnings)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ORVANE_TEST_GUI_PCH_LINKS})
    target_precompile_headers(${name} REUSE_FROM orvane_test_gui_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM orvane_test_pch)
  endif()
  math(EXPR timeout "${ARG_TIMEOUT} * ${ORVANE_TEST_TIMEOUT_SCALE}")
  set(labels ${ARG_LABEL})
  if(ARG_THREADS)
    list(APPEND labels threads)
  endif()
  set(whole "")
  if(ARG_GUI)
    set(whole WHOLE)
  endif()
  orvane_gtest_suites(${name} LABELS ${labels} TIMEOUT ${timeout} ${whole}
    ENVIRONMENT QT_QPA_PLATFORM=offscreen ORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
                ORVANE_BINARY_DIR=${PROJECT_BINARY_DIR}
    ELSEWHERE ${ARG_SUITES_ELSEWHERE})
  if(ARG_THREADS)
    set_property(GLOBAL APPEND PROPERTY ORVANE_THREAD_TESTS ${name})
  endif()
endfunction()

# orvane_moc_only_where_needed(DIR)
# A target none of whose files declares a Qt object still gets an automoc
# step and an empty moc file compiled against its precompiled header: about
# a second each, and most test programs are such targets.  Every target
# under DIR whose sources (and the headers automoc would read beside them)
# name no moc macro and include no moc output builds without automoc.
function(orvane_moc_only_where_needed dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(automoc ${t} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    get_target_property(source_dir ${t} SOURCE_DIR)
    set(needs_moc FALSE)
    foreach(s IN LISTS sources)
      if(s MATCHES "\\$<" OR needs_moc)
        continue()
      endif()
      get_filename_component(path "${s}" ABSOLUTE BASE_DIR "${source_dir}")
      get_filename_component(stem "${path}" NAME_WLE)
      get_filename_component(folder "${path}" DIRECTORY)
      foreach(f "${path}" "${folder}/${stem}.h" "${folder}/${stem}_p.h" "${folder}/${stem}.hpp")
        if(EXISTS "${f}" AND NOT IS_DIRECTORY "${f}")
          file(STRINGS "${f}" hits LIMIT_COUNT 1
               REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#[ \t]*include[ \t]*[<\"](moc_[^>\"]*|[^>\"]*\\.moc)[>\"]")
          if(hits)
            set(needs_moc TRUE)
            break()
          endif()
        endif()
      endforeach()
    endforeach()
    if(NOT needs_moc)
      set_target_properties(${t} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orvane_moc_only_where_needed(${sub})
  endforeach()
endfunction()

# The standard, JSON and Qt Widgets headers nearly every interface file and
# every interface test includes.  Parsing them is about half of what a small
# interface file costs to compile (a screenshot program of 150 lines took
# 8 s, 4 s with them precompiled), and every interface library, moc file,
# interface test and screenshot program paid for it again.
set(ORVANE_GUI_PCH_HEADERS
  <algorithm> <atomic> <cmath> <functional> <map> <memory> <mutex> <optional>
  <set> <stdexcept> <string> <utility> <vector>
  <nlohmann/json.hpp>
  <QApplication> <QCheckBox> <QComboBox> <QDate> <QDateTime> <QDialog> <QEvent>
  <QFrame> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget>
  <QMouseEvent> <QObject> <QPainter> <QPlainTextEdit> <QPointer> <QPushButton>
  <QScreen> <QScrollArea> <QString> <QStringList> <QThread> <QTimer>
  <QVBoxLayout> <QWidget>)
# What every user of the interface tests' precompiled header links, for the
# macros it was built with.
set(ORVANE_TEST_GUI_PCH_LINKS Qt6::Widgets Qt6::Network Qt6::Test GTest::gtest)

# orvane_share_gui_pch(DIR PCH_TARGET KIND)
# Every target under DIR of the given KIND (STATIC_LIBRARY or EXECUTABLE)
# that links Qt Widgets or an interface library directly and has no
# precompiled header of its own reuses PCH_TARGET's.  The compiler uses a
# precompiled header only where the macros it was built with are defined
# alike, so each such target also links what PCH_TARGET links for its
# macros (EXTRA).
function(orvane_share_gui_pch dir pch kind)
  cmake_parse_arguments(ARG "" "" "EXTRA" ${ARGN})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    if(t STREQUAL pch)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL kind)
      continue()
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reuse)
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(NOT libs MATCHES "Qt6::Widgets|orvane_gui_|orvane_app")
      continue()
    endif()
    target_link_libraries(${t} PRIVATE ${ARG_EXTRA})
    target_precompile_headers(${t} REUSE_FROM ${pch})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orvane_share_gui_pch(${sub} ${pch} ${kind} EXTRA ${ARG_EXTRA})
  endforeach()
endfunction()

# orvane_checkout_paths(TARGET SOURCES src... DEFINES NAME="path"...)
# A definition holding a path of the checkout differs from one clone to the
# next, so the compiler cache misses on every file that sees it.  Given only
# to the sources that read it, each built on its own (outside the unity
# batches), it leaves every other file of the target cacheable.
function(orvane_checkout_paths target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEFINES" ${ARGN})
  set_property(SOURCE ${ARG_SOURCES} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINES})
  set_property(SOURCE ${ARG_SOURCES} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
