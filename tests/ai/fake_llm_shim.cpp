// A stand-in for the embedded engine's shim, built by the tests as a real
// shared library: the five entry points of llm_shim_api.h over no model at
// all, plus counters the tests read.  A model path containing "broken"
// fails to load with the engine's own reason.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ai/local/llm_shim_api.h"

#ifndef FAKE_ABI
#define FAKE_ABI ORVANE_LLM_API_VERSION
#endif

namespace {
std::atomic<int> open_handles{0}, in_flight{0}, max_in_flight{0}, completes{0};
}

extern "C" {

__attribute__((visibility("default"))) int orvane_llm_api_version(void) { return FAKE_ABI; }

__attribute__((visibility("default"))) void* orvane_llm_load(const char* gguf, const char*, int, int, char* error,
                                                             size_t error_size) {
    if (std::strstr(gguf, "broken")) {
        std::snprintf(error, error_size, "unsupported GGUF version 99");
        return nullptr;
    }
    ++open_handles;
    return std::malloc(16);
}

__attribute__((visibility("default"))) char* orvane_llm_complete(void* model, const char*, char* error,
                                                                 size_t error_size) {
    if (!model) {
        std::snprintf(error, error_size, "no model");
        return nullptr;
    }
    const int now = ++in_flight;
    int seen = max_in_flight.load();
    while (now > seen && !max_in_flight.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    --in_flight;
    ++completes;
    return strdup("{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":\" shim says hi \"}}]}");
}

__attribute__((visibility("default"))) void orvane_llm_free_text(char* text) { std::free(text); }

__attribute__((visibility("default"))) void orvane_llm_close(void* model) {
    if (!model) return;
    std::free(model);
    --open_handles;
}

__attribute__((visibility("default"))) int fake_llm_open_handles(void) { return open_handles; }
__attribute__((visibility("default"))) int fake_llm_max_in_flight(void) { return max_in_flight; }
__attribute__((visibility("default"))) int fake_llm_completes(void) { return completes; }
}
