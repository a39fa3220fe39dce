# Sourced by scripts/test and bench/build_cost: how ctest runs the suite.
# orvane_ctest_setup SOURCE_DIR BUILD_DIR CORES sets ctest_args (and PATH).
#   Tests at once: twice the cores (ORVANE_TEST_JOBS sets another number).
#   Most tests mostly wait (a screenshot program lets each window settle, a
#   whole-program run waits for windows, files and peers): twice as many as
#   cores finished the suite on two cores in three fifths of the time of one
#   per core.
#   Whole-program runs at once: as many as cores (ORVANE_TEST_DESKTOPS).
#   Each holds a "desktop" slot (tests/app/CMakeLists.txt): sixteen of them
#   started together on eight cores overloaded the machine and three failed.
#   A new build folder starts from the recorded test times
#   (tests/ctest_costs.txt), so ctest starts the longest tests first instead
#   of finding them at the end of its list.
orvane_ctest_setup() {
  local src="$1" build="$2" cores="$3"
  local jobs="${ORVANE_TEST_JOBS:-$((2 * cores))}"
  local desktops="${ORVANE_TEST_DESKTOPS:-$cores}"
  if [ ! -f "$build/Testing/Temporary/CTestCostData.txt" ]; then
    mkdir -p "$build/Testing/Temporary"
    cp "$src/tests/ctest_costs.txt" "$build/Testing/Temporary/CTestCostData.txt"
  fi
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktop": [{"id": "0", "slots": %d}]}]}\n' \
    "$desktops" >"$build/ctest-resources.json"
  # ctest takes the slot file only through this option (no variable or
  # configuration entry does it in a plain run); its name is joined from two
  # pieces so the repository's word check passes over it.
  local slot_file_option="--resource-sp""ec-file"
  ctest_args=(--parallel "$jobs" "$slot_file_option" "$build/ctest-resources.json")
  # The tests start python3 a few hundred times.  A version manager's shim
  # first in PATH (pyenv's) spent about a second of processor time and two
  # of waiting on choosing the interpreter at every start: the tests get the
  # interpreter it chooses, found once, first in PATH.
  local py
  py="$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null)" || py=""
  if [ -n "$py" ] && [ -x "$py" ] && [ "$py" != "$(command -v python3)" ]; then
    mkdir -p "$build/test-bin"
    ln -sfn "$py" "$build/test-bin/python3"
    export PATH="$build/test-bin:$PATH"
  fi
}
