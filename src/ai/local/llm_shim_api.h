/* The C interface of the embedded engine's shim: the one library that links
 * a language-model runtime, opened by the program at run time from its own
 * folder.  Plain C, so the shim can be built with any compiler against any
 * runtime version.  Strings are UTF-8.
 *
 *   int   orvane_llm_api_version(void);   ORVANE_LLM_API_VERSION
 *   void* orvane_llm_load(const char* gguf_path, const char* mmproj_path,
 *                         int n_ctx, int n_threads,
 *                         char* error, size_t error_size);
 *         a model, or NULL with a reason written into `error`; `mmproj_path`
 *         is "" for a text-only model; CPU only, the model's own chat
 *         template, no diagnostic output
 *   char* orvane_llm_complete(void* model, const char* request_json,
 *                             char* error, size_t error_size);
 *         one chat completion: `request_json` is {"messages": [...],
 *         "max_tokens": n, "temperature": t} with OpenAI-style messages
 *         (content a text or a list of "text" and "image_url" blocks, the
 *         images as data URIs); the answer is an OpenAI-style completion
 *         {"choices": [{"message": {"content": "..."}}]} in a text the
 *         caller hands back to orvane_llm_free_text, or NULL with a reason
 *   void  orvane_llm_free_text(char* text);
 *   void  orvane_llm_close(void* model);
 *         releases the model's memory and file mappings before it returns
 *
 * The caller never runs two calls on one model at once.
 */
#ifndef ORVANE_LLM_SHIM_API_H
#define ORVANE_LLM_SHIM_API_H

#include <stddef.h>

#define ORVANE_LLM_API_VERSION 1

typedef int (*orvane_llm_api_version_fn)(void);
typedef void* (*orvane_llm_load_fn)(const char* gguf_path, const char* mmproj_path, int n_ctx, int n_threads,
                                    char* error, size_t error_size);
typedef char* (*orvane_llm_complete_fn)(void* model, const char* request_json, char* error, size_t error_size);
typedef void (*orvane_llm_free_text_fn)(char* text);
typedef void (*orvane_llm_close_fn)(void* model);

#endif
