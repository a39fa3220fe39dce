#include "gui/preferences/account/session_check.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <exception>
#include <typeinfo>

#include "core/auth_client.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/os_share.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "core/worker_threads.h"

namespace orvane::gui::account {

SessionVerdict check_saved_session(ConfigManager& config) {
    try {
        const auto session = load_session(config);
        if (!session || session->second.empty()) return SessionVerdict::NoSession;
        const auth::AuthResult r =
            auth::get_me(auth::backend_base_url(config), session->second, os_share::header_value(config));
        if (!r.ok) {
            if (r.error_code == NOT_SIGNED_IN) {
                log::info("auto-signin: session no longer valid, clearing");
                clear_session(config);
                return SessionVerdict::Expired;
            }
            log::infof("auto-signin: /me failed (%s) - keeping saved session for retry", r.error_code);
            return SessionVerdict::Kept;
        }
        if (settings::auth_mode.get(config) != "hosted") settings::auth_mode.set(config, "hosted");
        return SessionVerdict::Valid;
    } catch (const std::exception& e) {
        log::infof("auto-signin: skipped (%s)", std::string(typeid(e).name()));
    } catch (...) {
        log::info("auto-signin: skipped (unknown failure)");
    }
    return SessionVerdict::Kept;
}

void start_session_check(SessionCheckServices s) {
    wiring::note("SessionCheckServices", s);
    if (!s.config || !s.run_on_gui) return;
    try {
        QThread* thread = QThread::create([s] {
            const SessionVerdict v = check_saved_session(*s.config);
            if (v == SessionVerdict::Expired && s.session_expired) {
                s.run_on_gui([s] {
                    QPointer<QObject> context(s.context);
                    QTimer::singleShot(s.expired_after_ms, s.context ? s.context : QCoreApplication::instance(),
                                       [context, had = s.context != nullptr, fn = s.session_expired] {
                                           if (had && !context) return;
                                           fn();
                                       });
                });
            } else if (v == SessionVerdict::Valid && s.session_valid) {
                s.run_on_gui(s.session_valid);
            }
        });
        workers::hold(thread, SESSION_CHECK_THREAD);
        thread->start();
    } catch (const std::exception& e) {
        log::infof("auto-signin: skipped (%s)", std::string(typeid(e).name()));
    }
}

}  // namespace orvane::gui::account
