// A local speech engine from a plug-in library (speech_plugin_api.h),
// opened through the OS layer.  The Linux build makes one over pocketsphinx;
// a Windows build ships its own.
#pragma once

#include <memory>
#include <string>

#include "dictation/speech_engine.h"

namespace orvane::dictation {

// The plug-in's base name; the file is the system's library name for it
// ("liborvane_speech.so", "orvane_speech.dll").
inline constexpr char kSpeechPluginName[] = "orvane_speech";

// The engine of the plug-in at `path`, or nothing (with the reason in
// `error`) when the file cannot be opened, lacks an entry point or speaks
// another interface version.  The library stays open while the engine or
// any model it loaded lives.
std::shared_ptr<SpeechEngine> load_speech_plugin(const std::string& path, std::string* error = nullptr);

// Where the program looks for its plug-in: beside the program file.
std::string default_speech_plugin_path(const std::string& program_dir);

// Start-up: installs the engine of the plug-in beside the program, when
// one is there and loads, and logs which; true when one was installed.
bool install_local_speech_engine(const std::string& program_dir);

}  // namespace orvane::dictation
