#include "dictation/microphones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/mic_settings.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_audio_input.h"

namespace orvane::dictation {
namespace {

namespace api = os::host_api;

os::AudioDevice mic_device(int index, std::string name, int type, int inputs = 2) {
    return os::AudioDevice{index, std::move(name), type, inputs, 48000.0};
}

TEST(Microphones, CleansTheSystemsNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Microphone (2- USB Audio Device)", "Microphone (USB Audio Device)"},
        {"  Headset Mic\n(Jabra)  ", "Headset Mic (Jabra)"},
        {"3- Line In", "Line In"},
        {"12 Studio Mic", "Studio Mic"},
        {"@System32\\drivers\\bthhfenum.sys,#2;%1 Hands-Free%0\n;(Pixel Buds)", "Pixel Buds"},
        {"Front Mic (Realtek(R) Audio)", "Front Mic (Realtek(R) Audio)"},
        {"USB2.0 Camera", "USB2.0 Camera"},
    };
    for (const auto& [raw, clean] : cases) EXPECT_EQ(clean_device_name(raw), clean) << raw;
}

TEST(Microphones, ListsEachMicrophoneOnceFromItsBestInterface) {
    const std::vector<os::AudioDevice> devices = {
        mic_device(0, "Microsoft Sound Mapper - Input", api::kMme),
        mic_device(1, "Headset Microphone (Jabra Evolve)", api::kMme),
        mic_device(2, "Microphone (Realtek High Defin", api::kMme),  // MME cuts names at 31 characters
        mic_device(3, "Speakers (Realtek High Definition Audio)", api::kMme, 0),
        mic_device(4, "Headset Microphone (Jabra Evolve)", api::kDirectSound),
        mic_device(5, "Microphone (Realtek High Definition Audio)", api::kDirectSound),
        mic_device(6, "Headset Microphone (Jabra Evolve)", api::kWasapi),
        mic_device(7, "Microphone (Realtek High Definition Audio)", api::kWdmKs),
        mic_device(8, "CABLE Output (VB-Audio Virtual Cable)", api::kWasapi),
        mic_device(9, "Microphone", api::kWasapi),
        mic_device(10, "Aux In", api::kJack),
        mic_device(11, "Microphone (2- Studio USB)", api::kWasapi),
        mic_device(12, "Microphone (Studio USB)", api::kMme),
    };
    const std::vector<InputDevice> got = list_input_devices(devices);
    std::vector<std::pair<int, std::string>> flat;
    for (const InputDevice& d : got) flat.emplace_back(d.index, d.name);
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "Microsoft Sound Mapper - Input"},
        {6, "Headset Microphone (Jabra Evolve)"},               // WASAPI beats DirectSound and MME
        {5, "Microphone (Realtek High Definition Audio)"},      // the cut-off MME copy is gone
        {11, "Microphone (Studio USB)"},                        // one name once cleaned
    };
    EXPECT_EQ(flat, expected);
}

TEST(Microphones, OnLinuxOnlyAlsaCounts) {
    const std::vector<os::AudioDevice> devices = {
        mic_device(0, "HDA Intel PCH: ALC3246 Analog (hw:0,0)", api::kAlsa),
        mic_device(1, "pulse", api::kAlsa),
        mic_device(2, "default", api::kAlsa),
        mic_device(3, "system", api::kJack),
        mic_device(4, "/dev/dsp", 7),
    };
    std::vector<std::string> names;
    for (const InputDevice& d : list_input_devices(devices)) names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"default", "HDA Intel PCH: ALC3246 Analog (hw:0,0)", "pulse"}));
}

class MicrophoneChoice : public ::testing::Test {
protected:
    MicrophoneChoice() {
        audio_.set_devices({mic_device(3, "Microphone (2- USB Audio Device)", api::kWasapi),
                            mic_device(5, "Headset (Jabra)", api::kWasapi)},
                           3);
    }
    orvane::test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    os::fake::FakeAudioInput audio_;
    os::fake::ScopedAudioInput scoped_{&audio_};
};

TEST_F(MicrophoneChoice, ResolvesTheSavedNameToTodaysIndex) {
    EXPECT_EQ(resolve_input_device(nullptr), std::nullopt);
    EXPECT_EQ(resolve_input_device(&config_), std::nullopt);  // nothing saved: the default

    settings::mic_device_name.set(config_, " Headset (Jabra) ");
    settings::mic_device_index.set(config_, 3);
    EXPECT_EQ(resolve_input_device(&config_), 5);

    // Unplugged: the default, not whatever device holds the old index now.
    settings::mic_device_name.set(config_, "Microphone (Old Webcam)");
    EXPECT_EQ(resolve_input_device(&config_), std::nullopt);

    // The library gone: the saved microphone is not here either.
    settings::mic_device_name.set(config_, "Headset (Jabra)");
    audio_.set_missing(true);
    EXPECT_EQ(resolve_input_device(&config_), std::nullopt);
    EXPECT_TRUE(get_input_devices().empty());
}

TEST_F(MicrophoneChoice, AnOlderConfigurationKeepsItsIndex) {
    settings::mic_device_index.set(config_, 7);
    EXPECT_EQ(resolve_input_device(&config_), 7);
    settings::mic_device_index.set(config_, nullptr);
    EXPECT_EQ(resolve_input_device(&config_), std::nullopt);
}

}  // namespace
}  // namespace orvane::dictation
