// The standard headers the OS layer's files include most, precompiled for
// their mingw-w64 compile checks (tests/oslayer/CMakeLists.txt).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
