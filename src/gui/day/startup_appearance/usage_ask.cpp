#include "gui/day/startup_appearance/usage_ask.h"

#include <QPushButton>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/update_settings.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/day/startup_appearance/start_queue.h"
#include "gui/day/startup_appearance/timed_asks.h"

namespace orvane::gui::startup_appearance {

controls::MessageDialog* make_usage_ask_box(QWidget* parent) {
    using Role = controls::MessageDialog::Role;
    auto* box = new controls::MessageDialog(parent, QString::fromUtf8(USAGE_ASK_TITLE), QString::fromUtf8(USAGE_ASK_TEXT));
    box->set_informative_text(QString::fromUtf8(USAGE_ASK_MORE));
    QPushButton* no = box->add_button(QStringLiteral("No"), Role::Reject);
    QPushButton* yes = box->add_button(QStringLiteral("Yes"), Role::Accept);
    box->set_default_button(yes);
    box->set_escape_button(no);
    return box;
}

namespace {

void take_answer(const UsageAsk& in, bool yes) {
    try {
        log::info(yes ? "usage ask: yes" : "usage ask: no");
        if (!yes || !in.config) return;
        settings::usage_analytics_opt_in.set(*in.config, true);
        if (in.track) in.track(QString::fromLatin1(USAGE_OPT_IN_EVENT));
        try {
            if (in.show_opt_in) in.show_opt_in(true);
        } catch (...) {
            log_caught("usage ask: the Privacy switch");
        }
    } catch (...) {
        log_caught("the usage ask's answer");
    }
}

}  // namespace

QWidget* put_analytics_ask(controls::UiPorts& ui, const UsageAsk& in, bool force, bool* asked) {
    if (asked) *asked = false;
    try {
        if (!in.config) return nullptr;
        if (!force) {
            if (settings::usage_ask_shown.get(*in.config)) return nullptr;
            if (settings::usage_analytics_opt_in.get(*in.config)) return nullptr;
            if (!holds(in.onboarded)) return nullptr;
        }
        // Marked before asking: whatever happens next, it never comes again.
        settings::usage_ask_shown.set(*in.config, true);
        if (asked) *asked = true;
        // On screen without blocking: the window's keys and shortcuts keep
        // working while the question waits.
        return ui.ask_without_waiting(make_usage_ask_box(in.window.data()), [in](bool yes) { take_answer(in, yes); });
    } catch (...) {
        log_caught("the usage ask");
        return nullptr;
    }
}

bool maybe_show_analytics_ask(controls::UiPorts& ui, const UsageAsk& in, bool force) {
    bool asked = false;
    put_analytics_ask(ui, in, force, &asked);
    return asked;
}

void arm_usage_ask(controls::UiPorts& ui, const UsageAsk& in) {
    if (in.queue) {
        in.queue->arm(QStringLiteral("usage ask"), USAGE_ASK_MS, [&ui, in] { return put_analytics_ask(ui, in); });
        return;
    }
    ui.single_shot(USAGE_ASK_MS, in.window.data(), [&ui, in] { maybe_show_analytics_ask(ui, in); });
}

}  // namespace orvane::gui::startup_appearance
