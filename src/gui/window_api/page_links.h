// What the main window asks of its pages once they are built.  Each page
// (or the part made with it) implements its small interface and hands it to
// the window when it is built (`Dashboard::attach_today`, ...), with the
// QObject whose life it shares.  Until then, in a test window built without
// that page, and once the owner has gone, the window asks nothing of it: a
// repaint does nothing, a sub-page cannot be shown.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace orvane::gui::dashboard {

// The Today page: its one repaint, for every area that changes today's
// record, and the window's 3000 ms refresh of the live cards and the
// header's status word and pills.
class TodayLink {
public:
    virtual ~TodayLink() = default;
    virtual void refresh_today() = 0;
    virtual void refresh_overview() = 0;
};

// The day watch of the day pages: started once the window is built, told
// each time the window comes forward.
class DayWatchLink {
public:
    virtual ~DayWatchLink() = default;
    virtual void setup_day_watch() = 0;
    virtual void day_watch_window_shown() = 0;
};

// The Calendar page: redrawn at once, and its Connect Claude button redrawn
// from the Claude app's state (the Agent access card asks after each change).
class CalendarLink {
public:
    virtual ~CalendarLink() = default;
    virtual void refresh() = 0;
    virtual void refresh_claude_button() = 0;
};

// The Apps & Sites page: every list repopulated from the configuration (the
// change dispatcher asks once after each list of changes), and its Block &
// limit tab, or its Schedules tab, brought forward once the sidebar shows
// the page.
class RulesLink {
public:
    virtual ~RulesLink() = default;
    virtual void refresh_all_lists() = 0;
    virtual void show_tab(bool schedules) = 0;
};

// The Clock page: one of its sub-pages ("timers", "stopwatch", "alarms",
// "reminders") brought forward by name; false when it has no such page.
class ClockLink {
public:
    virtual ~ClockLink() = default;
    virtual bool show_page(const QString& page) = 0;
};

// The mission templates of the Today page's presets: one applied by id; true
// when it became today's mission.  The search palette offers templates only
// while the window has this link.
class TemplatesLink {
public:
    virtual ~TemplatesLink() = default;
    virtual bool apply_mission_template(const QString& id) = 0;
};

// Object names the Brain Dump page gives its capture box and its search
// field, so the window's Ctrl+B and the search palette can reach them.
inline constexpr char kBrainDumpInputName[] = "brainDumpInput";
inline constexpr char kBrainDumpSearchName[] = "brainDumpSearch";

// One page's link as the window keeps it: null until attached and once the
// owner has gone.
template <class Link>
class HeldLink {
public:
    void attach(Link& link, QObject& owner) {
        link_ = &link;
        owner_ = &owner;
    }
    Link* get() const { return owner_ ? link_ : nullptr; }

private:
    Link* link_ = nullptr;
    QPointer<QObject> owner_;
};

// The links as the wiring census reads them off the window: every page of
// the running program hands its link over when it is built.
struct PageLinks {
    TodayLink* today = nullptr;
    DayWatchLink* day_watch = nullptr;
    CalendarLink* calendar = nullptr;
    RulesLink* rules = nullptr;
    ClockLink* clock = nullptr;
    TemplatesLink* templates = nullptr;
    // The pages (by label) not built yet: nobody opened them, so their link
    // is still to come rather than missing.
    QStringList waiting;

    template <class Census>
    void describe(Census& c) const {
        of_page(c, "today", today, "Today");
        c.required("day_watch", day_watch);
        of_page(c, "calendar", calendar, "Calendar");
        of_page(c, "rules", rules, "Apps && Sites");
        of_page(c, "clock", clock, "Clock");
        c.required("templates", templates);
    }

private:
    template <class Census, class Link>
    void of_page(Census& c, const char* name, Link* link, const char* page) const {
        if (waiting.contains(QLatin1String(page))) c.may_lack(name, link, "its page is not built yet");
        else c.required(name, link);
    }
};

}  // namespace orvane::gui::dashboard
