// The UI ports the agent access section and the Claude card ask in these
// tests: toasts go into a list by their kind, the last copy is kept, and
// yes-or-no questions are answered by the rig.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "fakes/ui_ports.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/preferences/consent_dialog/consent_dialog.h"

namespace orvane::test {

// The words of a consent dialog run through the ports, as the sheet it was
// built from; nothing for any other dialog.
inline std::optional<gui::agent_settings::ConsentSheet> consent_sheet_of(QDialog& d) {
    namespace cd = gui::consent_dialog;
    if (d.objectName() != QLatin1String(cd::kDialogName)) return std::nullopt;
    const auto text = [&d](const char* name) {
        if (auto* l = d.findChild<QLabel*>(QString::fromLatin1(name))) return l->text();
        return QString();
    };
    const auto button = [&d](const char* name) {
        if (auto* b = d.findChild<QPushButton*>(QString::fromLatin1(name))) return b->text();
        return QString();
    };
    return gui::agent_settings::ConsentSheet{d.windowTitle(),         text(cd::kHeadlineName), text(cd::kBodyName),
                                             button(cd::kAcceptName), button(cd::kDeclineName), text(cd::kDetailName)};
}

// Presses the consent dialog's accept or decline button, as the person
// would; the dialog's result.
inline int press_consent(QDialog& d, bool yes) {
    namespace cd = gui::consent_dialog;
    if (auto* b = d.findChild<QPushButton*>(QString::fromLatin1(yes ? cd::kAcceptName : cd::kDeclineName))) b->click();
    return d.result();
}

struct AgentPorts : FakeUiPorts {
    std::vector<std::pair<gui::agent_settings::Toast, QString>> toasts;
    // Empty: every question is answered no.
    std::function<bool(QWidget* parent, const QString& title, const QString& body, const QString& ok,
                       const QString& cancel)>
        answer;

    // The last text put on the clipboard, and whether it was marked secret.
    QString copied_text;
    bool copied_secret = false;
    void copy_text(const QString& text, bool secret) override {
        FakeUiPorts::copy_text(text, secret);
        copied_text = text;
        copied_secret = secret;
    }

    void toast(QWidget*, const QString& kind, const QString& text) override {
        using gui::agent_settings::Toast;
        for (Toast k : {Toast::Success, Toast::Info, Toast::Warning, Toast::Error})
            if (gui::agent_settings::toast_kind(k) == kind) {
                toasts.emplace_back(k, text);
                return;
            }
        ADD_FAILURE() << "a toast of an unknown kind: " << kind.toStdString();
    }
    bool confirm(QWidget* parent, const QString& title, const QString& body, const QString& ok, const QString& cancel,
                 bool danger, bool) override {
        EXPECT_TRUE(danger) << "the section's questions are asked as dangerous";
        return answer ? answer(parent, title, body, ok, cancel) : false;
    }
};

}  // namespace orvane::test
