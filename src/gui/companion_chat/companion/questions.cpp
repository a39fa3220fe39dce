#include "gui/companion_chat/companion/questions.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "ai/change_words.h"
#include "ai/safe_settings.h"
#include "core/caught.h"
#include "core/text.h"
#include "gui/companion_chat/companion/day_seams.h"
#include "gui/companion_chat/companion/change_text.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::companion {

namespace {

QString spoken(const std::string& key) {
    std::string s = trim(key);
    std::replace(s.begin(), s.end(), '_', ' ');
    return QString::fromStdString(s);
}

}  // namespace

Asker modal_asker(controls::UiPorts& ui, QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return [ui = &ui, owner](const Question& q) {
        try {
            if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
            QPointer<controls::MessageDialog> box = question_box(owner.data(), q);
            ui->run_dialog(*box);
            const bool yes = box && box->clicked_button() && box->clicked_button()->text() == QStringLiteral("Yes");
            if (box) box->deleteLater();
            return yes;
        } catch (...) {
            log_caught("change question");
            return false;
        }
    };
}

controls::MessageDialog* question_box(QWidget* parent, const Question& q) {
    using Role = controls::MessageDialog::Role;
    // Plain text: the change's words come from outside.
    auto* box = new controls::MessageDialog(parent, q.title, q.text);
    QPushButton* no = box->add_button(QStringLiteral("No"), Role::Reject);
    box->add_button(QStringLiteral("Yes"), Role::Accept);
    box->set_default_button(no);
    box->set_escape_button(no);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

Question privacy_question(const std::string& key, const json& value) {
    const std::string k = trim(key);
    if (k == "hide_from_screen_capture")
        return {QString::fromUtf8(kCaptureTitle), QString::fromUtf8(kCaptureText).arg(spoken(k))};
    static const char* kSendsMore[] = {"vision_chat", "privacy_mode", "store_screenshots", "cloud_sync_enabled",
                                       "screenshot_analysis", "store_activity_summaries", "dictation_history_enabled",
                                       "screenshot_analysis_enabled", "cloud_screenshot_analysis_enabled"};
    for (const char* s : kSendsMore)
        if (k == s && !safe_settings::is_off(value))
            return {QString::fromUtf8(kPrivacyTitle), QString::fromUtf8(kPrivacyText).arg(spoken(k))};
    return {QString::fromUtf8(kProtectionTitle), QString::fromUtf8(kProtectionText).arg(spoken(k))};
}

Question loosening_question(const json& change, const ConfigManager* config) {
    std::string what = change_words::rule_change(change, config);
    if (what.empty()) {
        const auto a = change.is_object() ? change.find("action") : change.end();
        what = action_words(a != change.end() && a->is_string() ? a->get<std::string>() : std::string());
        if (change.is_object() && change.contains("key") && change["key"].is_string())
            what += ": " + spoken(change["key"].get<std::string>()).toStdString();
    }
    return {QString::fromUtf8(kLoosenTitle), QString::fromUtf8(kLoosenText).arg(QString::fromStdString(what))};
}

controls::MessageDialog* browser_box(QWidget* parent, const BrowserBox& b, bool connect) {
    using Role = controls::MessageDialog::Role;
    // Plain text: the browser names come from outside.
    auto* box = new controls::MessageDialog(parent, b.title, b.text);
    box->set_informative_text(b.informative);
    for (const QString& label : b.buttons) {
        const bool last = &label == &b.buttons.back();
        box->add_button(surfaces::plain_button(label), connect && last ? Role::Reject : Role::Accept);
    }
    if (!connect) box->add_button(QStringLiteral("Not now"), Role::Reject);
    // The last button (Not now, Close) is the default and the escape.
    for (QPushButton* btn : box->buttons())
        if (box->button_role(btn) == Role::Reject) {
            box->set_default_button(btn);
            box->set_escape_button(btn);
        }
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

BrowserAsker modal_browser_asker(controls::UiPorts& ui, QWidget* parent) {
    QPointer<QWidget> owner(parent);
    const auto offscreen = [] { return QGuiApplication::platformName() == QLatin1String("offscreen"); };
    BrowserAsker a;
    a.which_browser = [ui = &ui, owner, offscreen](const BrowserBox& b) -> std::optional<std::size_t> {
        try {
            if (offscreen() || b.buttons.empty()) return std::nullopt;
            QPointer<controls::MessageDialog> box = browser_box(owner.data(), b, false);
            ui->run_dialog(*box);
            std::optional<std::size_t> out;
            if (box) {
                QPushButton* clicked = box->clicked_button();
                if (clicked && box->button_role(clicked) == controls::MessageDialog::Role::Accept) {
                    const auto i = box->buttons().indexOf(clicked);
                    if (i >= 0 && static_cast<std::size_t>(i) < b.buttons.size()) out = static_cast<std::size_t>(i);
                }
                box->deleteLater();
            }
            return out;
        } catch (...) {
            log_caught("browser question");
            return std::nullopt;
        }
    };
    a.offer_connect = [ui = &ui, owner, offscreen](const BrowserBox& b) {
        try {
            if (offscreen() || b.buttons.empty()) return false;
            QPointer<controls::MessageDialog> box = browser_box(owner.data(), b, true);
            ui->run_dialog(*box);
            bool wants_code = false;
            if (box) {
                QPushButton* clicked = box->clicked_button();
                wants_code = clicked && box->button_role(clicked) == controls::MessageDialog::Role::Accept;
                box->deleteLater();
            }
            return wants_code;
        } catch (...) {
            log_caught("browser connect offer");
            return false;
        }
    };
    return a;
}

}  // namespace orvane::gui::companion
