// What the program lends every voice feature: the dictionary whose words
// hint the transcriber, the history transcripts are kept in and the
// signed-in account's token.  The program makes one and hands it to each
// part that records; each copies it into its recordings' options.
#pragma once

#include <string>

#include "dictation/backend_access.h"

namespace orvane {
class DictationDictionary;
class DictationHistory;
}  // namespace orvane

namespace orvane::dictation {

// Any member may be missing (a test, a part made without them): no hint,
// nothing kept, nobody signed in.  The stores outlive every recording's
// threads.
struct SpeechServices {
    DictationDictionary* dictionary = nullptr;
    DictationHistory* history = nullptr;
    TokenSource token;

    // Keeps a transcript in the history; nothing without one.  Never throws.
    void keep(const std::string& text) const noexcept;

    // The running program lends all three.
    template <class Census>
    void describe(Census& c) const {
        c.required("dictionary", dictionary);
        c.required("history", history);
        c.required("token", token);
    }
};

}  // namespace orvane::dictation
