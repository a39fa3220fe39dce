// The two local providers the router places in the fully local chains: the
// embedded engine's models and an Ollama server (both in ai/local/).
#pragma once

#include "ai/local/llamacpp_provider.h"
#include "ai/local/ollama_provider.h"
