#include "oslayer/audio_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "oslayer/fake/fake_dynamic_library.h"

namespace orvane::os {
namespace {

// A scripted PortAudio: two host APIs (ALSA, JACK), three devices, and a
// stream that gives a ramp.  The declarations match the library's C ABI.
struct PaScript {
    int init_error = 0;
    int initialised = 0;
    int inits = 0;
    int open_error = 0;
    int opened_rate = 0;
    unsigned long opened_frames = 0;
    int opened_channels = 0;
    unsigned long opened_format = 0;
    int opened_device = -2;
    int open_streams = 0;
    int reads_before_failure = -1;
};
PaScript g_pa;

struct PaHostInfo {
    int version, type;
    const char* name;
    int count, def_in, def_out;
};
struct PaDevInfo {
    int version;
    const char* name;
    int host;
    int in, out;
    double lli, llo, hli, hlo, rate;
};
struct PaParams {
    int device, channels;
    unsigned long format;
    double latency;
    void* extra;
};

const PaHostInfo kPaHosts[] = {{1, 8, "ALSA", 2, 1, 0}, {1, 12, "JACK Audio Connection Kit", 1, -1, -1}};
const PaDevInfo kPaDevices[] = {{2, "HDA Intel PCH: Speaker", 0, 0, 2, 0, 0, 0, 0, 48000.0},
                                {2, "default", 0, 2, 2, 0, 0, 0.1, 0.1, 44100.0},
                                {2, "system", 1, 2, 2, 0, 0, 0, 0, 48000.0}};

int pa_initialize() {
    if (g_pa.init_error) return g_pa.init_error;
    ++g_pa.initialised;
    ++g_pa.inits;
    return 0;
}
int pa_terminate() {
    --g_pa.initialised;
    return 0;
}
const char* pa_error_text(int) { return "Invalid sample rate"; }
int pa_device_count() { return 3; }
int pa_default_input() { return 1; }
const void* pa_device_info(int i) { return i >= 0 && i < 3 ? &kPaDevices[i] : nullptr; }
const void* pa_host_info(int i) { return i >= 0 && i < 2 ? &kPaHosts[i] : nullptr; }
int pa_open(void** stream, const PaParams* in, const void*, double rate, unsigned long frames, unsigned long, void*,
            void*) {
    if (g_pa.open_error) return g_pa.open_error;
    g_pa.opened_device = in->device;
    g_pa.opened_channels = in->channels;
    g_pa.opened_format = in->format;
    g_pa.opened_rate = static_cast<int>(rate);
    g_pa.opened_frames = frames;
    ++g_pa.open_streams;
    *stream = &g_pa;
    return 0;
}
int pa_start(void*) { return 0; }
int pa_stop(void*) { return 0; }
int pa_close(void*) {
    --g_pa.open_streams;
    return 0;
}
int pa_read(void*, void* buffer, unsigned long frames) {
    if (g_pa.reads_before_failure == 0) return -9988;  // the stream stopped
    if (g_pa.reads_before_failure > 0) --g_pa.reads_before_failure;
    auto* s = static_cast<std::int16_t*>(buffer);
    for (unsigned long i = 0; i < frames; ++i) s[i] = static_cast<std::int16_t>(i);
    return g_pa.reads_before_failure == -1 ? -9981 : 0;  // an overflow still gives sound
}

fake::FakeDynamicLibraries::Symbols pa_symbols() {
    return {{"Pa_Initialize", reinterpret_cast<void*>(&pa_initialize)},
            {"Pa_Terminate", reinterpret_cast<void*>(&pa_terminate)},
            {"Pa_GetErrorText", reinterpret_cast<void*>(&pa_error_text)},
            {"Pa_GetDeviceCount", reinterpret_cast<void*>(&pa_device_count)},
            {"Pa_GetDefaultInputDevice", reinterpret_cast<void*>(&pa_default_input)},
            {"Pa_GetDeviceInfo", reinterpret_cast<void*>(&pa_device_info)},
            {"Pa_GetHostApiInfo", reinterpret_cast<void*>(&pa_host_info)},
            {"Pa_OpenStream", reinterpret_cast<void*>(&pa_open)},
            {"Pa_StartStream", reinterpret_cast<void*>(&pa_start)},
            {"Pa_StopStream", reinterpret_cast<void*>(&pa_stop)},
            {"Pa_CloseStream", reinterpret_cast<void*>(&pa_close)},
            {"Pa_ReadStream", reinterpret_cast<void*>(&pa_read)}};
}

class PortAudioBackend : public ::testing::Test {
public:
    PortAudioBackend() {
        g_pa = PaScript{};
        libs_.add("libportaudio-test.so.2", pa_symbols());
    }
    fake::FakeDynamicLibraries libs_;
    fake::ScopedDynamicLibraries scoped_{&libs_};
};

TEST_F(PortAudioBackend, AMissingOrFailingLibraryIsSupportMissing) {
    std::string why;
    auto missing = make_portaudio_input("libportaudio-gone.so.2");
    EXPECT_FALSE(missing->available(&why));
    EXPECT_NE(why.find("libportaudio-gone.so.2"), std::string::npos);
    EXPECT_TRUE(missing->devices().empty());
    EXPECT_EQ(missing->open(std::nullopt, 16000, 1024), nullptr);

    libs_.add("libportaudio-half.so.2", {{"Pa_Initialize", reinterpret_cast<void*>(&pa_initialize)}});
    EXPECT_FALSE(make_portaudio_input("libportaudio-half.so.2")->available(&why));

    g_pa.init_error = -10000;
    EXPECT_FALSE(make_portaudio_input("libportaudio-test.so.2")->available(&why));
    // A path is not a system library name.
    EXPECT_EQ(libs_.open_system("/tmp/libportaudio-test.so.2", nullptr), nullptr);
}

TEST_F(PortAudioBackend, ListsDevicesWithTheirInterfaceTypeAndOpensMono16Bit) {
    auto input = make_portaudio_input("libportaudio-test.so.2");
    ASSERT_TRUE(input->available());
    const std::vector<AudioDevice> devices = input->devices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[1].name, "default");
    EXPECT_EQ(devices[1].host_api_type, host_api::kAlsa);
    EXPECT_EQ(devices[1].max_input_channels, 2);
    EXPECT_EQ(devices[1].default_sample_rate, 44100.0);
    EXPECT_EQ(devices[2].host_api_type, host_api::kJack);
    EXPECT_EQ(input->default_input_device(), 1);

    // An output-only device is no microphone.
    std::string why;
    EXPECT_EQ(input->open(0, 16000, 1024, &why), nullptr);

    auto stream = input->open(std::nullopt, 44100, 2822, &why);
    ASSERT_NE(stream, nullptr) << why;
    EXPECT_EQ(g_pa.opened_device, 1);
    EXPECT_EQ(g_pa.opened_channels, 1);
    EXPECT_EQ(g_pa.opened_format, 0x8u);  // 16-bit signed
    EXPECT_EQ(g_pa.opened_rate, 44100);
    EXPECT_EQ(g_pa.opened_frames, 2822u);
    EXPECT_EQ(stream->rate(), 44100);
    // Asked in a row, as a recording does, they share one initialisation
    // (each one reads every device, which delays the microphone).
    EXPECT_EQ(g_pa.inits, 1);
    EXPECT_EQ(g_pa.initialised, 1);

    std::vector<std::int16_t> block;
    stream->read(block, 2822);
    ASSERT_EQ(block.size(), 2822u);
    EXPECT_EQ(block[100], 100);
    g_pa.reads_before_failure = 0;
    EXPECT_THROW(stream->read(block, 2822), AudioReadError);
    stream->close();
    stream->close();
    EXPECT_EQ(g_pa.open_streams, 0);
    g_pa.open_error = -9997;
    EXPECT_EQ(input->open(1, 12345, 771, &why), nullptr);
    EXPECT_EQ(why, "Invalid sample rate");

    stream.reset();
    input.reset();
    EXPECT_EQ(g_pa.initialised, 0);  // nothing holds the library any more
}

}  // namespace
}  // namespace orvane::os
