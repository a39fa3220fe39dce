#include "gui/preferences/sync/tab_sync_lines.h"

#include <QPushButton>
#include <exception>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/log.h"
#include "core/session.h"
#include "core/slot_census.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/preferences/sync/sync_driver.h"
#include "sync/sync_engine.h"
#include "sync/sync_switch.h"

namespace orvane::gui::sync {
namespace os = orvane::sync;
namespace sl = orvane::gui::sync_status_line;

namespace {

// The Settings page scrolls to the section once its expansion has begun.
constexpr int kRevealDelayMs = 260;

}  // namespace

bool has_saved_session(ConfigManager& config) {
    try {
        if (truthy(config.get({"state", "session_expired"}))) return false;
    } catch (...) {
    }
    try {
        if (load_session(config)) return true;
    } catch (...) {
        return true;
    }
    // Nothing was found: tell "no entry" from a store that could not be read.
    try {
        return cred_read(kSessionTokenUser, kSessionService).failed();
    } catch (...) {
        return true;
    }
}

TabSyncLines::TabSyncLines(controls::UiPorts& ui, SyncDriver& driver, TabLineHooks hooks, QObject* parent)
    : QObject(parent), ui_(ui), driver_(&driver), h_(std::move(hooks)) {
    wiring::note("TabLineHooks", h_);
    setObjectName(QStringLiteral("tabSyncLines"));
    if (!h_.now || !h_.has_saved_session)
        throw std::invalid_argument("the tab sync lines need a clock and a session check");
}

bool TabSyncLines::has_saved_session_now() const { return h_.has_saved_session(); }

sl::SyncLineStatus TabSyncLines::tab_sync_status() const {
    sl::SyncLineFacts f;
    ConfigManager* config = driver_ ? driver_->config() : nullptr;
    if (config) {
        try {
            f.sync_enabled = os::SYNC_ENABLED.get(*config);
        } catch (...) {
            f.sync_enabled = false;
        }
    }
    f.consented = f.sync_enabled && driver_ && driver_->sync_ready();
    // A computer with sync off never reads the credential store for this line.
    f.session_present = (f.sync_enabled && f.consented) ? has_saved_session_now() : true;
    if (driver_) {
        f.syncing = driver_->_sync_state.state == "syncing";
        f.worker_signed_out = driver_->_sync_state.state == "signed_out";
    }
    if (config) {
        try {
            const json v = config->get({"state", os::LAST_OK_KEY});
            if (v.is_number()) f.last_sync_ts = v.get<double>();
        } catch (...) {
            f.last_sync_ts = 0.0;
        }
    }
    f.now = h_.now();
    return sl::resolve_sync_line(f);
}

sl::SyncStatusLine* TabSyncLines::make_tab_sync_line(const QString& align, QWidget* parent) {
    auto* line = new sl::SyncStatusLine(parent, align);
    connect(line, &sl::SyncStatusLine::turn_on_requested, this, &TabSyncLines::open_sync_settings_from_tab);
    connect(line, &sl::SyncStatusLine::sign_in_requested, this, &TabSyncLines::open_account_from_tab);
    QPointer<sl::SyncStatusLine> guard(line);
    connect(line, &sl::SyncStatusLine::sync_now_requested, this, [this, guard] {
        if (driver_ && guard) driver_->run_sync_now(guard->action_button());
    });
    _tab_sync_lines.emplace_back(line);
    try {
        line->apply(tab_sync_status());
    } catch (const std::exception& e) {
        log::infof("tab sync line: first status failed: %s", std::string(e.what()));
    }
    return line;
}

void TabSyncLines::refresh_tab_sync_lines() {
    if (_tab_sync_lines.empty()) return;
    sl::SyncLineStatus status;
    try {
        status = tab_sync_status();
    } catch (const std::exception& e) {
        log::infof("tab sync line: status failed: %s", std::string(e.what()));
        return;
    } catch (...) {
        return;
    }
    std::vector<QPointer<sl::SyncStatusLine>> kept;
    kept.reserve(_tab_sync_lines.size());
    for (const auto& line : _tab_sync_lines) {
        if (!line) continue;
        try {
            line->apply(status);
        } catch (...) {
        }
        kept.push_back(line);
    }
    _tab_sync_lines = std::move(kept);
}

void TabSyncLines::open_sync_settings_from_tab() {
    bool landed = false;
    try {
        landed = h_.open_settings_category && h_.open_settings_category(QStringLiteral("advanced"));
    } catch (...) {
        landed = false;
    }
    if (landed && driver_ && driver_->_sync_section) {
        try {
            QPointer<surfaces::CollapsibleSection> section = driver_->_sync_section;
            section->setExpanded(true);
            auto scroll = h_.scroll_settings_to;
            ui_.single_shot(kRevealDelayMs, this, [section, scroll] {
                try {
                    if (section && scroll) scroll(section);
                } catch (...) {
                }
            });
        } catch (...) {
        }
    }
    // With the toggle off, consent is asked where it always is: by the
    // toggle's own handler when it is ticked.
    if (!driver_ || !driver_->config()) return;
    bool toggle = false;
    try {
        toggle = os::SYNC_ENABLED.get(*driver_->config());
    } catch (...) {
        toggle = false;
    }
    if (!toggle || driver_->sync_ready()) return;
    ui_.single_shot(0, this, [this] {
        if (!driver_) return;
        try {
            driver_->maybe_ask_for_sync_consent(true);
        } catch (const std::exception& e) {
            log::infof("tab sync line: consent sheet failed: %s", std::string(e.what()));
        }
        refresh_tab_sync_lines();
    });
}

void TabSyncLines::open_account_from_tab() {
    try {
        if (h_.open_account) h_.open_account();
    } catch (...) {
    }
}

}  // namespace orvane::gui::sync
