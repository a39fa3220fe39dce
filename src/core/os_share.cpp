#include "core/os_share.h"

#include <QString>
#include <QThread>

#include "core/auth_client.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/worker_threads.h"
#include "oslayer/os_version.h"

namespace orvane::os_share {

namespace {

// The first MAX_LEN characters, and nothing that could break a header line.
std::string clip(const std::string& text) {
    QString s = QString::fromStdString(text);
    QString kept;
    for (const QChar c : s)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f) kept.append(c);
    kept = kept.trimmed();
    if (kept.size() > MAX_LEN) kept.truncate(MAX_LEN);
    if (!kept.isEmpty() && kept.back().isHighSurrogate()) kept.chop(1);
    return kept.trimmed().toStdString();
}

}  // namespace

bool is_enabled(const ConfigManager& config) {
    try {
        return settings::share_os_opt_in.get(config);
    } catch (...) {
        return false;
    }
}

std::string describe(const std::string& name_in, const std::string& release_in, int build, int major) {
    std::string name = trim(name_in);
    const std::string release = trim(release_in);
    if (name.empty()) name = "Unknown";
    if (name != "Windows") return clip(name + " " + release);
    if (build <= 0) return clip("Windows " + release);
    std::string edition;
    if (build >= WIN11_MIN_BUILD) edition = "11";
    else if (major >= 10) edition = "10";
    else edition = release.empty() ? std::to_string(major) : release;
    return clip("Windows " + edition + " (build " + std::to_string(build) + ")");
}

std::string os_string() {
    try {
        const os::OsVersion v = os::os_version();
        return describe(v.name, v.release, v.build, v.major);
    } catch (...) {
        return describe({}, {}, 0, 0);
    }
}

std::string header_value(const ConfigManager& config) {
    if (!is_enabled(config)) return CLEAR;
    const std::string s = clip(os_string());
    return s.empty() ? std::string(CLEAR) : s;
}

std::map<std::string, std::string> headers(const ConfigManager& config) { return {{HEADER, header_value(config)}}; }

void push_now(ConfigManager& config, std::function<void()> done) {
    try {
        QThread* thread = QThread::create([&config, done = std::move(done)] {
            try {
                const auto session = load_session(config);
                if (session && !trim(session->second).empty()) {
                    const std::string base = auth::backend_base_url(config);
                    if (!base.empty()) {
                        const auth::AuthResult r = auth::get_me(base, session->second, header_value(config));
                        log::infof("os_share: pushed (%s)", r.ok ? std::string("ok") : r.error_code);
                    }
                }
            } catch (...) {
                // The next start-up check sends the value again.
            }
            if (done) {
                try {
                    done();
                } catch (...) {
                }
            }
        });
        thread->setObjectName(THREAD_NAME);
        // It reads the configuration: held, so the way out waits for it.
        workers::hold(thread);
        thread->start();
    } catch (...) {
        // A thread that cannot start is no push; nothing else changes.
    }
}

}  // namespace orvane::os_share
