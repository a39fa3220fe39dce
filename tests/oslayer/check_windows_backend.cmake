# Syntax-checks every source of the Win32 backend with the mingw-w64 compiler.
file(GLOB sources "${SRC}/oslayer/windows/*.cpp")
if(NOT sources)
  message(FATAL_ERROR "no Windows backend sources found")
endif()
foreach(src IN LISTS sources)
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${SRC} ${src}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mingw-w64 could not compile ${src}:\n${err}")
  endif()
endforeach()
list(LENGTH sources n)
message(STATUS "${n} Windows backend files compile")
