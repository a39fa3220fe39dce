// The microphones offered to the person, one entry per device whatever
// number of audio interfaces reports it, and the saved choice turned into
// the device index of this moment (indices move across reboots and
// replugging, so the choice is saved by name).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "oslayer/audio_input.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::dictation {

struct InputDevice {
    int index = 0;
    std::string name;  // clean, as the list shows it and the settings save it
};

// The name without the system's clutter: an unresolved resource string
// reduced to its bracketed part, and device numbers dropped
// ("Microphone (2- USB Audio Device)" reads "Microphone (USB Audio Device)").
std::string clean_device_name(const std::string& raw);

// How much an audio interface is preferred for a device it shares with
// others, by PortAudio's type id: WASAPI 3, DirectSound 2, MME 1, ALSA 1
// (the only one used on Linux); 0 for the rest (WDM-KS cannot do blocking
// reads, JACK and OSS are not microphones people pick).
int host_api_preference(int host_api_type);

// The list for these devices: inputs on a preferred interface, named, one
// per name (the most preferred interface, else the lowest index), cut-off
// copies dropped, "sound mapper" entries first, then by name.
std::vector<InputDevice> list_input_devices(const std::vector<os::AudioDevice>& devices);
// The same for the machine now; empty when the capture library is missing.
std::vector<InputDevice> get_input_devices();

// The device to record from: the listed device with the saved name, or
// nothing (the system default) when that microphone is not here now; with
// no name saved, the index older versions saved.
std::optional<int> resolve_input_device(const ConfigManager* config);

}  // namespace orvane::dictation
