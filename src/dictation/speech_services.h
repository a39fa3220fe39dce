// What the program lends every voice feature: the dictionary whose words
// hint the transcriber, the history transcripts are kept in, the signed-in
// account's token and where the notice that a dictation went to the local
// model is shown.  The program makes one and hands it to each
// part that records; each copies it into its recordings' options.
#pragma once

#include <string>

#include "dictation/backend_access.h"
#include "dictation/cloud_fallback.h"

namespace orvane {
class DictationDictionary;
class DictationHistory;
}  // namespace orvane

namespace orvane::dictation {

// Any member may be missing (a test, a part made without them): no hint,
// nothing kept, nobody signed in, no notice shown.  The stores outlive every recording's
// threads.
struct SpeechServices {
    DictationDictionary* dictionary = nullptr;
    DictationHistory* history = nullptr;
    TokenSource token;
    // Called on the speech worker's thread; it posts to the GUI thread.
    NoticeSink notices;

    // Keeps a transcript in the history; nothing without one.  Never throws.
    void keep(const std::string& text) const noexcept;

    // The running program lends all four.
    template <class Census>
    void describe(Census& c) const {
        c.required("dictionary", dictionary);
        c.required("history", history);
        c.required("token", token);
        c.required("notices", notices);
    }
};

}  // namespace orvane::dictation
