/* The C interface a local speech plug-in exports.  Plain C, so a plug-in can
 * be built with any compiler against any engine; the program opens the
 * library at run time and looks these names up.  Strings are UTF-8.
 *
 *   int   orvane_speech_api_version(void);   ORVANE_SPEECH_API_VERSION
 *   int   orvane_speech_available(void);     an ORVANE_SPEECH_* value
 *   void* orvane_speech_load(const char* name, const char* model_dir,
 *                            int threads, int int8,
 *                            char* error, size_t error_size);
 *         a model, or NULL with a reason written into `error`;
 *         `model_dir` is the hub snapshot folder ("" for an engine with
 *         its own model)
 *   int   orvane_speech_transcribe(void* model, const float* samples,
 *                                  size_t count,
 *                                  const struct orvane_speech_options* options,
 *                                  orvane_speech_segment_fn on_segment,
 *                                  void* user, char* error, size_t error_size);
 *         0 when decoded (each segment handed to on_segment in order),
 *         else non-zero with a reason; samples are reals in -1..1 at
 *         16 kHz mono; a model may be used from several threads, one call
 *         at a time or guarded by the plug-in
 *   void  orvane_speech_free(void* model);
 *
 * and may export (a plug-in without it still loads):
 *
 *   int   orvane_speech_describe(char* out, size_t out_size);
 *         what the engine is and which model it brings, in a few words;
 *         0 when written
 */
#ifndef ORVANE_SPEECH_PLUGIN_API_H
#define ORVANE_SPEECH_PLUGIN_API_H

#include <stddef.h>

#define ORVANE_SPEECH_API_VERSION 1

/* What orvane_speech_available answers. */
#define ORVANE_SPEECH_UNAVAILABLE 0
#define ORVANE_SPEECH_HUB_MODELS 1 /* loads the hub's models by name */
#define ORVANE_SPEECH_OWN_MODEL 2  /* brings its own model, ignores the name */

struct orvane_speech_options {
    int beam_size;
    int vad_filter;
    const char* language;
    const char* initial_prompt;
    int condition_on_previous_text;
    double temperature;
};

typedef void (*orvane_speech_segment_fn)(void* user, const char* text);

typedef int (*orvane_speech_api_version_fn)(void);
typedef int (*orvane_speech_available_fn)(void);
typedef void* (*orvane_speech_load_fn)(const char* name, const char* model_dir, int threads, int int8, char* error,
                                       size_t error_size);
typedef int (*orvane_speech_transcribe_fn)(void* model, const float* samples, size_t count,
                                           const struct orvane_speech_options* options,
                                           orvane_speech_segment_fn on_segment, void* user, char* error,
                                           size_t error_size);
typedef void (*orvane_speech_free_fn)(void* model);
typedef int (*orvane_speech_describe_fn)(char* out, size_t out_size);

#endif
