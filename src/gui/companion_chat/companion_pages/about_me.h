// The main window's About me page: the person's own words about who they
// are, what they work on and what pulls them off it (the `goals` entry the
// companion reads before its check-ins), the offer to draft them from the
// setup answers, and the choice between check-ins the AI times and
// check-ins on a fixed timer.  Nothing is kept until Save.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "gui/window_api/page_host.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::companion_pages {

inline constexpr char ABOUT_ME_TITLE[] = "About me";
inline constexpr char ABOUT_ME_INTRO[] =
    "Who you are, what you're working on, and what you want to avoid, in your own words. Orvane reads this before "
    "every check-in and uses it to decide when and how to reach out.";
inline constexpr char ABOUT_ME_PLACEHOLDER[] = "A few sentences about you and your work.";
inline constexpr char ABOUT_ME_EXAMPLE[] =
    "For example: \"I'm a developer with a side project I care about. When I hit a hard problem I drift onto "
    "YouTube or Reddit. If you see me watching videos during the day, check in and point me back to the project. "
    "Games or shows in the evening are fine, just not for hours.\"";
inline constexpr char ABOUT_ME_CHECKIN_NOTE[] =
    "When on, your companion reads your screen against what you wrote above and only interrupts when it thinks "
    "that will help, not on a fixed schedule. Turn this off to go back to check-ins on a timer.";
inline constexpr char kCheckinGroup[] = "How your companion checks in";
inline constexpr char kSmartCheckins[] = "Let the AI decide when to check in (recommended)";
inline constexpr char kOfferNotBuilt[] = "my goals offer not built (%s)";

class AboutMePage : public QWidget {
    Q_OBJECT
public:
    // Makes the draft offer under the box (empty: the goal drafts' own row;
    // a test hands another).
    using OfferMaker = std::function<QWidget*(dashboard::PageHost&, QPlainTextEdit* box, QWidget* parent)>;

    explicit AboutMePage(dashboard::PageHost& window, QWidget* parent = nullptr, const OfferMaker& offer_maker = {});

    // Writes `goals` (the box trimmed) and `settings.smart_checkins`, each
    // saved at once; confirms nothing.
    void save_goals();

    QPlainTextEdit* box() const { return box_; }
    QLabel* example() const { return example_; }
    QCheckBox* smart_checkins() const { return smart_; }
    QPushButton* save_button() const { return save_; }
    // The draft offer under the box, or null when it could not be built.
    QWidget* offer() const { return offer_; }
    // Hands the box to the window's goal drafts, so a draft lands in it and
    // the offer follows the drafts' state.  The window's pages are built
    // before its drafts exist: the start-up calls this once they do, and
    // the page's first show tries again.
    void link_drafts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh_example();

    dashboard::HostPtr window_;
    bool linked_ = false;
    ConfigManager* config_ = nullptr;
    QPlainTextEdit* box_ = nullptr;
    QLabel* example_ = nullptr;
    QCheckBox* smart_ = nullptr;
    QPushButton* save_ = nullptr;
    QPointer<QWidget> offer_;
};

// The page in the window's centred scroll area, as the page builder makes it.
QWidget* make_goals_tab(dashboard::PageHost& window);
// The window's page, or null before it is built.
AboutMePage* about_me_of(dashboard::PageHost& window);

}  // namespace orvane::gui::companion_pages
