#include "core/facilities.h"

#include <curl/curl.h>
#include <zip.h>

#include <exception>

#include "core/log.h"
#include "oslayer/process.h"

namespace orvane {

namespace {

std::function<bool()> library(const char* linux_name, const char* windows_name) {
    return [linux_name, windows_name] { return os::shared_library_loadable(linux_name, windows_name); };
}

}  // namespace

std::vector<OptionalFacility> optional_facilities() {
    return {
        {"global keyboard hook", "ALL global hotkeys (Rera, quick-capture, \xe2\x80\xa6)",
         "install the X input extension library (Debian: libxi6)", library("libXi.so.6", "user32.dll")},
        {"audio resampler", "high-quality dictation resampling", "install libsoxr (Debian: libsoxr0)",
         library("libsoxr.so.0", "libsoxr.dll")},
        {"crash-report client", "crash reporting", "install libcurl with TLS support (Debian: libcurl4)",
         [] {
             const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
             return info && (info->features & CURL_VERSION_SSL) != 0;
         }},
        {"encrypted ZIP", "encrypted backups", "install libzip with AES support (Debian: libzip4)",
         [] { return zip_encryption_method_supported(ZIP_EM_AES_256, 1) != 0; }},
        {"zstd decoder", "modern Anki deck import", "install libzstd (Debian: libzstd1)",
         library("libzstd.so.1", "libzstd.dll")},
        {"microphone capture", "microphone capture", "install PortAudio (Debian: libportaudio2)",
         library("libportaudio.so.2", "portaudio.dll")},
    };
}

int log_missing_facilities(const std::vector<OptionalFacility>& facilities) {
    int missing = 0;
    for (const auto& f : facilities) {
        bool present = true;
        try {
            present = !f.present || f.present();
        } catch (const std::exception&) {
            present = true;  // the check itself failed: say nothing
        }
        if (present) continue;
        ++missing;
        log::warningf("Dependency missing: %s \xe2\x80\x94 %s will be degraded/disabled.", f.name, f.feature);
        log::warningf("  To restore it: %s", f.hint);
    }
    return missing;
}

}  // namespace orvane
