#include "oslayer/process_life.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<ProcessLife*> g_life{nullptr};
}

ProcessLife& process_life() {
    ProcessLife* life = g_life.load();
    return life ? *life : native_process_life();
}

ProcessLife* set_process_life(ProcessLife* life) { return g_life.exchange(life); }

}  // namespace orvane::os
