// The UI ports the agent access section and the Claude card ask in these
// tests: toasts go into a list by their kind, and yes-or-no questions are
// answered by the rig.
#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "fakes/ui_ports.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"

namespace orvane::test {

struct AgentPorts : FakeUiPorts {
    std::vector<std::pair<gui::agent_settings::Toast, QString>> toasts;
    // Empty: every question is answered no.
    std::function<bool(QWidget* parent, const QString& title, const QString& body, const QString& ok,
                       const QString& cancel)>
        answer;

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
