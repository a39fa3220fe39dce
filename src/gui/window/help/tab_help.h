// Per-page help.  Each page with an explainer carries a "?" marker twice,
// at its own top right and on its rail entry: amber until its help card
// has been opened, grey after.  The card can walk every page with help one
// card at a time (the help tour); the rail's links start or continue that
// tour and mark every page read.  Which pages were read is kept in
// `state.tab_help_seen`, in reading order.
//
// The window reaches the help through its frame parts (wrap_page,
// show_tab_help, the rail's links); the window's help state is a child
// object of the window (tab_help_of).
#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "gui/window/dashboard/neighbours.h"
#include "gui/window/help/help_content.h"

class QAbstractScrollArea;
class QLabel;

namespace orvane::gui::sidebar {
class HelpDot;
}

namespace orvane::gui::help {

inline constexpr char kAmber[] = "#F2C230";
inline constexpr char kGearTooltip[] = "Settings for this tab";
inline constexpr char kGearDescription[] = "Opens the settings that apply to this tab.";
inline constexpr char kStartTourLink[] = "Start app tour";
inline constexpr char kContinueTourLink[] = "Continue app tour";
inline constexpr int kTourStepMs = 180;
inline constexpr int kCardWidth = 440;

// A text-less gear that opens the Settings category governing a page.
class SettingsGear : public QPushButton {
    Q_OBJECT
public:
    explicit SettingsGear(int diameter = 20, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int diameter_;
};

// A page with its help marker and gear floating over its top right corner.
// The corner never covers the page: a page with a control under it at rest
// is moved down just far enough (the page makes room), and while a scroll
// area under the corner is scrolled the corner moves up with its content.
class TabWithHelp : public QWidget {
    Q_OBJECT
public:
    TabWithHelp(QWidget* content, const QString& key, const QString& settings_category, bool show_help,
                QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    QString key() const { return key_; }
    sidebar::HelpDot* badge() const { return badge_; }
    SettingsGear* gear() const { return gear_; }
    // How far the page was moved down to clear the corner (0: not at all).
    int room() const { return room_; }

signals:
    void help_requested(const QString& key);
    void settings_requested(const QString& category);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place_corner();
    // Looks again, once the events in hand have run, whether the page
    // needs room under the corner.
    void refit_later();
    void fit_room();
    void watch_scroll_areas();
    // The scroll position of the scroll area under the corner, or 0.
    int scrolled_under_corner() const;
    QWidget* content_;
    QString key_;
    sidebar::HelpDot* badge_ = nullptr;
    SettingsGear* gear_ = nullptr;
    QList<QPointer<QAbstractScrollArea>> watched_;
    int room_ = 0;
    bool refit_queued_ = false;
};

// The explainer card of one page, opened at the main window's top right.
class HelpCard : public QDialog {
    Q_OBJECT
public:
    HelpCard(const QString& key, const HelpText* content, bool in_tour, bool has_next, QWidget* parent);
    QString key() const { return key_; }
    bool in_tour() const { return in_tour_; }
    // The primary button ("Next  →", "Done" or "Got it") and the foot link
    // ("Stop tour", "Start App Tour" or none).
    QPushButton* primary() const { return primary_; }
    QPushButton* link() const { return link_; }
    QPushButton* close_button() const { return close_; }
    void place(QWidget* anchor);

signals:
    void dismissed();
    void tour_requested();
    void next_requested();

private:
    QString key_;
    bool in_tour_;
    QPushButton* primary_ = nullptr;
    QPushButton* link_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The main window's help operations and the state they keep.
class TabHelp : public QObject {
    Q_OBJECT
public:
    explicit TabHelp(dashboard::Dashboard& window);

    QWidget* wrap_page(QWidget* page, const QString& label, const QString& gear, bool help);
    void show_tab_help(const QString& label, bool in_tour = false);
    void mark_tab_help_seen(const QString& label);
    void on_sidebar_help(int index);
    void mark_all_tab_help_read();
    void refresh_mark_all_link();
    void refresh_tour_link();
    void start_tab_tour(bool resume = false);
    void on_tour_link() { start_tab_tour(true); }
    void tab_help_next(const QString& label);
    // The developer reset: nothing read, every marker amber, the links
    // back, and the tour from the first page.
    void reset_read_state();

    // The labels read so far, in reading order.
    QStringList seen() const;
    HelpCard* open_card() const { return card_; }
    TabWithHelp* wrapper(const QString& label) const { return wrappers_.value(label); }

private:
    void save_seen(const QStringList& seen);
    void set_markers(const QString& label, bool seen);
    void go_and_show(const QString& label);

    dashboard::Dashboard& window_;
    QMap<QString, QPointer<TabWithHelp>> wrappers_;
    QPointer<HelpCard> card_;
    QStringList memory_seen_;  // without a configuration
};

// The window's help state, made on first use.
TabHelp& tab_help_of(dashboard::Dashboard& window);
// What the window's frame does with a page's "?" (the page comes forward
// with its card) and with the rail's two links (shown as the read markers
// say); the window's other help calls go to tab_help_of(window).
void show_tab_help(dashboard::Dashboard& window, const QString& label);
void refresh_help_links(dashboard::Dashboard& window);

}  // namespace orvane::gui::help
