// Reading the engine's answers about a capture, and writing the category
// answer into it.  Shared by the Brain Dump tab and the quick-capture
// routing.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"

namespace orvane {
class BrainDumpStore;
namespace ai {
class CaptureEngine;
}
}  // namespace orvane

namespace orvane::gui::capture {

// A field of an answer: the text ("" for anything else), the number (0
// for anything else or a number that is not finite), the whole number
// (rounded), the flag (true only for true).
std::string text_of(const json& answer, const char* key);
double number_of(const json& answer, const char* key);
long long whole_of(const json& answer, const char* key);
bool flag_of(const json& answer, const char* key);

// Asks the engine for the category of the text (no app, no window title);
// a failure counts as no answer.  Blocks: call it off the GUI thread.
std::optional<json> ask_category(ai::CaptureEngine& engine, const std::string& text);

// The category a category answer names: one of the five, "note" when it
// names none.
std::string answer_category(const json& answer);
// Writes a category answer into the capture in one store step: the
// category and the answer's `extra` merged into the capture's own (its
// keys win, the others stay).  False when the answer is no mapping or the
// capture is gone (nothing is made again).
bool apply_category(BrainDumpStore& store, const std::string& capture_id, const json& answer);

}  // namespace orvane::gui::capture
