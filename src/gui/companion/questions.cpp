#include "gui/companion/questions.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "ai/change_words.h"
#include "ai/safe_settings.h"
#include "core/caught.h"
#include "core/text.h"
#include "gui/companion/day_seams.h"
#include "gui/companion/change_text.h"

namespace orvane::gui::companion {

namespace {

QString spoken(const std::string& key) {
    std::string s = trim(key);
    std::replace(s.begin(), s.end(), '_', ' ');
    return QString::fromStdString(s);
}

}  // namespace

Asker modal_asker(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return [owner](const Question& q) {
        try {
            if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
            QPointer<QMessageBox> box = question_box(owner.data(), q);
            const int answer = box->exec();
            if (box) box->deleteLater();
            return answer == QMessageBox::Yes;
        } catch (...) {
            log_caught("change question");
            return false;
        }
    };
}

QMessageBox* question_box(QWidget* parent, const Question& q) {
    auto* box = new QMessageBox(QMessageBox::Warning, q.title, q.text, QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->setTextFormat(Qt::PlainText);  // the change's words come from outside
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

QMessageBox* browser_box(QWidget* parent, const BrowserBox& b, bool connect) {
    auto* box = new QMessageBox(connect ? QMessageBox::Information : QMessageBox::Question, b.title, b.text,
                                QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);  // the browser names come from outside
    box->setInformativeText(b.informative);
    for (const QString& label : b.buttons) {
        const bool last = &label == &b.buttons.back();
        box->addButton(label, connect && last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (!connect) box->addButton(QStringLiteral("Not now"), QMessageBox::RejectRole);
    // The last button (Not now, Close) is the default and the escape.
    const QList<QAbstractButton*> buttons = box->buttons();
    for (QAbstractButton* btn : buttons)
        if (box->buttonRole(btn) == QMessageBox::RejectRole) {
            box->setDefaultButton(static_cast<QPushButton*>(btn));
            box->setEscapeButton(btn);
        }
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

BrowserAsker modal_browser_asker(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    const auto offscreen = [] { return QGuiApplication::platformName() == QLatin1String("offscreen"); };
    BrowserAsker a;
    a.which_browser = [owner, offscreen](const BrowserBox& b) -> std::optional<std::size_t> {
        try {
            if (offscreen() || b.buttons.empty()) return std::nullopt;
            QPointer<QMessageBox> box = browser_box(owner.data(), b, false);
            box->exec();
            std::optional<std::size_t> out;
            if (box) {
                QAbstractButton* clicked = box->clickedButton();
                if (clicked && box->buttonRole(clicked) == QMessageBox::AcceptRole) {
                    const auto i = std::find(b.buttons.begin(), b.buttons.end(), clicked->text());
                    if (i != b.buttons.end()) out = static_cast<std::size_t>(i - b.buttons.begin());
                }
                box->deleteLater();
            }
            return out;
        } catch (...) {
            log_caught("browser question");
            return std::nullopt;
        }
    };
    a.offer_connect = [owner, offscreen](const BrowserBox& b) {
        try {
            if (offscreen() || b.buttons.empty()) return false;
            QPointer<QMessageBox> box = browser_box(owner.data(), b, true);
            box->exec();
            bool wants_code = false;
            if (box) {
                QAbstractButton* clicked = box->clickedButton();
                wants_code = clicked && box->buttonRole(clicked) == QMessageBox::AcceptRole;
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
