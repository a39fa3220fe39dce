#include "start_asks_wiring.h"

#include <QPointer>
#include <QString>
#include <exception>

#include "chat_wiring.h"
#include "core/caught.h"
#include "core/log.h"
#include "gui/chat_widget/chat_widget.h"
#include "gui/dashboard/dashboard.h"
#include "gui/day_page/day_pages.h"
#include "gui/startup_appearance/start_queue.h"
#include "gui/whats_new/changelog_dialog.h"
#include "orvane_version.h"
#include "setup_wiring.h"

namespace orvane::app {

using gui::startup_appearance::StartQueue;

StartQueue& start_asks(gui::dashboard::Dashboard& window) {
    StartQueue& asks = gui::startup_appearance::start_queue(&window);
    QPointer<gui::dashboard::Dashboard> w(&window);
    asks.set_hold([w] {
        if (!w) return false;
        // The setup wizard, or any modal box over the window.
        if (!monitoring_may_resume(w)) return true;
        // Start your day filling the window: its buttons stay clear.
        gui::day_page::DayPages* pages = gui::day_page::day_pages_of(*w);
        return pages && pages->day_page_is_takeover() && w->isVisible();
    });
    return asks;
}

void queue_whats_new(StartQueue& asks, gui::dashboard::Dashboard& window, ConfigManager* config, bool fresh_install) {
    QPointer<gui::dashboard::Dashboard> w(&window);
    asks.arm(QStringLiteral("What's new"), gui::whats_new::kShowAfterMs, [w, config, fresh_install]() -> QWidget* {
        if (!w) return nullptr;
        try {
            if (!gui::whats_new::maybe_show_changelog(w, config, QStringLiteral(ORVANE_VERSION), fresh_install))
                return nullptr;
        } catch (const std::exception& e) {
            log::warningf("Changelog modal skipped: %s", e.what());
            return nullptr;
        }
        const auto shown = w->findChildren<gui::whats_new::ChangelogDialog*>(QString(), Qt::FindDirectChildrenOnly);
        return shown.isEmpty() ? nullptr : shown.back();
    });
}

void queue_chat_at_start(StartQueue& asks, gui::chat::ChatWidget& chat, const ConfigManager& config, bool quiet_start,
                         bool logon_over_fullscreen) {
    QPointer<gui::chat::ChatWidget> c(&chat);
    const ConfigManager* cfg = &config;
    // Due just after What's new, so it never comes up beside it.
    asks.arm(
        QStringLiteral("companion"), gui::whats_new::kShowAfterMs + 1,
        [c, cfg, quiet_start, logon_over_fullscreen]() -> QWidget* {
            if (!c) return nullptr;
            return show_chat_at_start(*c, *cfg, quiet_start, logon_over_fullscreen) ? c.data() : nullptr;
        },
        false);
}

}  // namespace orvane::app
