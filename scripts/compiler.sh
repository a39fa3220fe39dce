# Sourced by scripts/build and bench/build_cost: the compiler of a build.
# clang, where it is installed: it compiles the test programs, built without
# optimisation, in about half of GCC's time (GCC spends as long at -O0 as at
# -Og on them), and the library code in about the same time, so a clean build
# costs a quarter less.  ORVANE_COMPILER=gcc chooses GCC.
# Sets orvane_compiler (clang or gcc), orvane_cxx (the C++ compiler's name)
# and orvane_compiler_args (the -D options for cmake).
orvane_compiler="${ORVANE_COMPILER:-clang}"
if [ "$orvane_compiler" = clang ] && ! command -v clang++ >/dev/null 2>&1; then
  orvane_compiler=gcc
fi
case "$orvane_compiler" in
  clang) orvane_cxx=clang++ orvane_compiler_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  gcc) orvane_cxx=g++ orvane_compiler_args=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
  *) echo "ORVANE_COMPILER must be clang or gcc, not '$orvane_compiler'" >&2; exit 2 ;;
esac
