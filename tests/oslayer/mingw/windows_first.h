// What the Windows backend's files include first, precompiled for their
// mingw-w64 compile checks (tests/oslayer/CMakeLists.txt).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "std_first.h"
