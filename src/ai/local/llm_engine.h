// The embedded engine behind a narrow seam: load a GGUF model (with its
// vision projector), run one chat completion on OpenAI-style messages,
// close.  The real engine is our shim library (llm_shim_api.h), opened at
// run time from the program's own folder only; without it the engine is
// missing and says why.  Tests install a scripted engine.
#pragma once

#include <memory>
#include <string>

#include "core/json.h"

namespace orvane::ai::local {

struct LoadParams {
    std::string gguf_path;
    std::string mmproj_path;  // empty: text only
    int n_ctx = 4096;
    int n_threads = 4;
};

class LlmEngine {
public:
    using Handle = void*;
    virtual ~LlmEngine() = default;
    // Why the engine cannot run; empty when it can.
    virtual std::string missing_reason() const = 0;
    // A loaded model; throws std::runtime_error with the engine's reason.
    virtual Handle load(const LoadParams& params) = 0;
    // The OpenAI-style completion record; throws with the reason.
    virtual json complete(Handle model, const json& messages, int max_tokens, double temperature) = 0;
    // Releases the model before it returns; never throws.
    virtual void close(Handle model) = 0;
};

// The shim's base name; the file is the system's library name for it
// ("liborvane_llm.so", "orvane_llm.dll").
inline constexpr char kLlmShimName[] = "orvane_llm";

// The engine over the shim at `path`; when the file cannot be opened, lacks
// an entry point or speaks another interface version, an engine that is
// missing with that reason.
std::shared_ptr<LlmEngine> open_llm_shim(const std::string& path);

// The process's engine: the shim beside the program, opened on first use.
std::shared_ptr<LlmEngine> shared_llm_engine();

}  // namespace orvane::ai::local
