#include "gui/startup_appearance/usage_ask.h"

#include <QMessageBox>
#include <QPushButton>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/update_settings.h"
#include "gui/startup_appearance/start_offers.h"
#include "gui/startup_appearance/timed_asks.h"

namespace orvane::gui::startup_appearance {

QMessageBox* make_usage_ask_box(QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QString::fromUtf8(USAGE_ASK_TITLE));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromUtf8(USAGE_ASK_TEXT));
    box->setInformativeText(QString::fromUtf8(USAGE_ASK_MORE));
    QPushButton* yes = box->addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    QPushButton* no = box->addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    box->setDefaultButton(yes);
    box->setEscapeButton(no);
    return box;
}

bool maybe_show_analytics_ask(const UsageAsk& in, bool force) {
    try {
        if (!in.config) return false;
        if (!force) {
            if (settings::usage_ask_shown.get(*in.config)) return false;
            if (settings::usage_analytics_opt_in.get(*in.config)) return false;
            if (!holds(in.onboarded)) return false;
        }
        // Marked before asking: whatever happens next, it never comes again.
        settings::usage_ask_shown.set(*in.config, true);
        QMessageBox* made = make_usage_ask_box(in.window.data());
        QPointer<QMessageBox> box = made;
        const bool yes = in.ask ? in.ask(made) : ask_box(made);
        if (box) box->deleteLater();
        log::info(yes ? "usage ask: yes" : "usage ask: no");
        if (!yes) return true;
        settings::usage_analytics_opt_in.set(*in.config, true);
        if (in.track) in.track(QString::fromLatin1(USAGE_OPT_IN_EVENT));
        try {
            if (in.show_opt_in) in.show_opt_in(true);
        } catch (...) {
            log_caught("usage ask: the Privacy switch");
        }
        return true;
    } catch (...) {
        log_caught("the usage ask");
        return false;
    }
}

void arm_usage_ask(const UsageAsk& in) {
    single_shot_or_window(in.single_shot, in.window)(USAGE_ASK_MS, [in] { maybe_show_analytics_ask(in); });
}

}  // namespace orvane::gui::startup_appearance
