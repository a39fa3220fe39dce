#include "gui/companion/questions.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "ai/change_words.h"
#include "ai/safe_settings.h"
#include "core/caught.h"
#include "core/text.h"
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

}  // namespace orvane::gui::companion
