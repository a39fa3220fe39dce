// A local speech plug-in over pocketsphinx and its packaged US English
// model.  It brings its own model: the model name is ignored.  Its words are
// rougher than a modern recogniser's, but it lets a machine without a
// packaged Whisper engine transcribe locally at all.
#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "dictation/speech_plugin_api.h"

#ifndef ORVANE_POCKETSPHINX_MODEL_DIR
#define ORVANE_POCKETSPHINX_MODEL_DIR "/usr/share/pocketsphinx/model"
#endif

namespace {

struct Model {
    std::mutex mu;  // one decoder: one decode at a time
    ps_decoder_t* decoder = nullptr;
};

void put_error(char* error, size_t size, const char* text) {
    if (error && size) {
        std::strncpy(error, text, size - 1);
        error[size - 1] = '\0';
    }
}

std::string model_path(const char* rest) { return std::string(ORVANE_POCKETSPHINX_MODEL_DIR) + rest; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int orvane_speech_api_version(void) { return ORVANE_SPEECH_API_VERSION; }

__attribute__((visibility("default"))) int orvane_speech_available(void) {
    std::FILE* f = std::fopen(model_path("/en-us/en-us/mdef").c_str(), "rb");
    if (!f) return ORVANE_SPEECH_UNAVAILABLE;
    std::fclose(f);
    return ORVANE_SPEECH_OWN_MODEL;
}

__attribute__((visibility("default"))) int orvane_speech_describe(char* out, size_t out_size) {
    put_error(out, out_size, "pocketsphinx, its US English model (en-us)");
    return 0;
}

__attribute__((visibility("default"))) void* orvane_speech_load(const char*, const char*, int, int, char* error,
                                                                size_t error_size) {
    err_set_logfp(nullptr);
    const std::string hmm = model_path("/en-us/en-us");
    const std::string lm = model_path("/en-us/en-us.lm.bin");
    const std::string dict = model_path("/en-us/cmudict-en-us.dict");
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                                   dict.c_str(), nullptr);
    if (!config) {
        put_error(error, error_size, "the pocketsphinx model settings were refused");
        return nullptr;
    }
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config);
    if (!decoder) {
        put_error(error, error_size, "the pocketsphinx model could not be loaded");
        return nullptr;
    }
    auto* m = new Model();
    m->decoder = decoder;
    return m;
}

__attribute__((visibility("default"))) int orvane_speech_transcribe(void* model, const float* samples, size_t count,
                                                                    const struct orvane_speech_options*,
                                                                    orvane_speech_segment_fn on_segment, void* user,
                                                                    char* error, size_t error_size) {
    auto* m = static_cast<Model*>(model);
    if (!m || !m->decoder) {
        put_error(error, error_size, "no model");
        return 1;
    }
    std::vector<int16> pcm(count);
    for (size_t i = 0; i < count; ++i) {
        const float v = std::clamp(samples[i], -1.0f, 1.0f);
        pcm[i] = static_cast<int16>(v * 32767.0f);
    }
    std::lock_guard lock(m->mu);
    if (ps_start_utt(m->decoder) < 0 || ps_process_raw(m->decoder, pcm.data(), pcm.size(), FALSE, TRUE) < 0 ||
        ps_end_utt(m->decoder) < 0) {
        put_error(error, error_size, "pocketsphinx could not decode the audio");
        return 1;
    }
    int32 score = 0;
    const char* hyp = ps_get_hyp(m->decoder, &score);
    if (hyp && *hyp && on_segment) on_segment(user, hyp);
    return 0;
}

__attribute__((visibility("default"))) void orvane_speech_free(void* model) {
    auto* m = static_cast<Model*>(model);
    if (!m) return;
    ps_free(m->decoder);
    delete m;
}

}  // extern "C"
