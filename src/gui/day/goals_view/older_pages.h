// The window's side of the older looking-back and goal pages: the Rhythm
// page, the Insights page (Rhythm beside History) and the Roadmap page with
// its once-a-day picker.  The shipped sidebar shows none of them (their
// saved tab names land elsewhere); the developer section builds them on
// request through its developer actions (gui/developer/dev_tools,
// day_previews.h), each in a window of its own.  The picker is switched off
// (ROADMAP_PICKER_ENABLED) and nothing but the developer action calls it.
//
// One OlderPages lives as a child of the main window (install_older_pages).
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "core/settings.h"
#include "gui/window_api/page_host.h"

class QDialog;
class QWidget;

namespace orvane::ai {
class GoalEngine;
}
namespace orvane::gui::looking_back {
class RhythmPage;
}

namespace orvane::gui::goals_view {

class GoalsView;

// The day the picker was last shown (ISO date; empty: never).
inline const settings::Setting<std::string> roadmap_picker_last_shown{"settings.roadmap_picker_last_shown", "",
                                                                       settings::text(), settings::AddedByOwner};

// The dialogs run through the window's UI ports; today is the program
// clock's local date.
struct OlderPagesOptions {
    // The engine the pages use now (the activity monitor's; null without a
    // monitor or an engine).
    std::function<std::shared_ptr<ai::GoalEngine>(dashboard::PageHost&)> engine;
    // The live-awareness block for the shaping chat (empty: none).
    std::function<std::string()> situation;

    template <class Census>
    void describe(Census& c) const {
        c.required("engine", engine);
        c.required("situation", situation);
    }
};

class OlderPages : public QObject {
    Q_OBJECT
public:
    static constexpr bool ROADMAP_PICKER_ENABLED = false;

    OlderPages(dashboard::PageHost& window, OlderPagesOptions options = {});

    // The developer section's status line (message, error), which the
    // Rhythm page's refresh tells when no engine is ready (empty: nothing).
    using DevToast = std::function<void(const QString&, bool)>;
    QWidget* make_rhythm_tab(DevToast dev_toast = {});
    // The Rhythm page beside the History page given (null: Rhythm alone).
    QWidget* make_insights_tab(QWidget* history = nullptr, DevToast dev_toast = {});
    void render_rhythm();
    void refresh_rhythm_now();
    // Without a goal store: a page with one muted line.
    QWidget* make_roadmap_tab();
    void open_roadmap_picker(bool force = false);

    // The Rhythm page and the Roadmap page last built (null when none).
    looking_back::RhythmPage* rhythm_page() const;
    GoalsView* goals_view() const;

private:
    std::shared_ptr<ai::GoalEngine> engine();
    int run(QDialog& dialog);

    dashboard::HostPtr window_;
    OlderPagesOptions options_;
    QPointer<looking_back::RhythmPage> rhythm_;
    QPointer<GoalsView> goals_view_;
};

// Makes the window's one OlderPages (a second call answers the first).
OlderPages* install_older_pages(dashboard::PageHost& window, OlderPagesOptions options = {});
OlderPages* older_pages_of(dashboard::PageHost& window);

}  // namespace orvane::gui::goals_view
