# Files kept out of their library's unity batches: each would define a
# file-local helper or constant under the same name as a neighbour's, which in
# one translation unit would either clash or, worse, quietly overload.  Every
# library file builds in its batches today; a file listed here (as
# "src/<folder>|a.cpp;b.cpp") builds alone until its names are its own.
# scripts/unity-clashes lists what meets in a batch.
set(_orvane_unity_skips
  )
foreach(_orvane_skip IN LISTS _orvane_unity_skips)
  string(REPLACE "|" ";" _orvane_parts "${_orvane_skip}")
  list(POP_FRONT _orvane_parts _orvane_dir)
  list(TRANSFORM _orvane_parts PREPEND "${PROJECT_SOURCE_DIR}/${_orvane_dir}/")
  set_source_files_properties(${_orvane_parts} DIRECTORY ${PROJECT_SOURCE_DIR}/${_orvane_dir}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
