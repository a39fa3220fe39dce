// The README's pictures, taken from the whole program as it ships on a
// private X display: the driver inside it fills the stores the start-up
// made with an ordinary person's day (tests/app/readme_pictures.sh wrote
// the day's mission and its tasks before the start), then shows each road
// of the program in turn and writes one PNG of it, scaled to the width the
// README shows it at, into ORVANE_SCREENSHOT_DIR.
//
// ORVANE_README_PICTURES_PASS picks the run:
//   morning  a new day: the Start your day form, with a day typed into it.
//   day      the day under way: Today, Calendar, Brain Dump, Notes, the
//            floating companion, the Rera, Settings (the AI mode, backups,
//            agent access, sync across devices), and last the warn-first
//            countdown over a blocked program the driver starts itself
//            (ORVANE_README_BLOCKED names it; its own child, so the program
//            may close it even with system changes off).
// On the way it fails on two look faults only the assembled program shows:
// a TOOLS button of Today drawn as a stock button, and a page's help corner
// over one of its buttons or fields.
// It prints "readme pictures e2e: PASSED" or its failures, then quits.
//
// Without ORVANE_README_PICTURES_ROOT set it is the program as it ships.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "ai/conversation_store.h"
#include "core/clock.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "e2e_driver.h"
#include "fakes/screenshots.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_page.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/window/help/tab_help.h"
#include "gui/window/sidebar/help_dot.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/day/today/today_page.h"

namespace {

using namespace orvane;
using gui::dashboard::Dashboard;
using namespace orvane::test::e2e;
namespace gs = orvane::gui::settings_page;

// The widths the README shows the pictures at: the main window large, the
// tour's pictures small.
constexpr int kLargeWidth = 960;
constexpr int kSmallWidth = 720;

std::string pass() {
    const char* v = std::getenv("ORVANE_README_PICTURES_PASS");
    return v && *v ? v : "day";
}

bool save(QImage image, const QString& name, int width) {
    if (image.isNull()) return fail(name.toStdString() + ": nothing to take");
    if (width > 0 && image.width() > width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
    const QString file = QStringLiteral("%1/%2.png").arg(test::shots::out_dir(), name);
    if (!image.save(file)) return fail("could not write " + file.toStdString());
    say("wrote " + name.toStdString() + " (" + std::to_string(image.width()) + "x" +
        std::to_string(image.height()) + ")");
    return true;
}

// What the screen shows in `global` (a window with what is behind its
// translucent parts), scaled down to `width`.
bool shoot_area(const QRect& global, const QString& name, int width) {
    QScreen* screen = QGuiApplication::screenAt(global.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return fail("no screen to take " + name.toStdString() + " from");
    QImage image = screen->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage();
    return save(image, name, width);
}

// A window's inside (no frame of the window manager), once it holds still.
bool shoot_window(QWidget* w, const QString& name, int width = kSmallWidth) {
    if (!w) return fail(name.toStdString() + ": no window");
    test::shots::settle_still(w);
    return shoot_area(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()), name, width);
}

// A widget drawn on its own: a translucent window keeps its see-through
// corners instead of the black an X server without a compositor puts there.
bool shoot_widget(QWidget* w, const QString& name, int width = kSmallWidth) {
    if (!w) return fail(name.toStdString() + ": no widget");
    test::shots::settle_still(w);
    return save(w->grab().toImage(), name, width);
}

// Toasts and the capsules of the start (the once-a-day offers) go before a
// picture.
void clear_notices(Dashboard* w) {
    for (int i = 0; i < 5; ++i) {
        gui::surfaces::Toast* toast = gui::surfaces::current_toast(w);
        if (!toast) break;
        toast->close();
        test::shots::settle(200);
    }
    bool closed = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<gui::surfaces::DesktopCapsule*>(top) && top->isVisible()) {
            top->close();
            closed = true;
        }
    if (closed) test::shots::settle(500);
}

// Part of a scrolled page shown whole, from `top` to `bottom` of what the
// scroll area holds: the window grows (past the bottom of the screen if it
// must; the window draws the picture itself, nothing is read off the
// screen) until that part fits, and the picture ends just below it.
bool shoot_scrolled(Dashboard* w, QWidget* shown, QScrollArea* scroll, const std::function<int()>& top,
                    const std::function<int()>& bottom, const QString& name) {
    if (!shown || !scroll || !scroll->widget()) return fail(name.toStdString() + ": no scrolled page");
    const QSize was = w->size();
    const bool maximized = w->isMaximized();
    for (int round = 0; round < 4; ++round) {
        const int missing = bottom() - top() - scroll->viewport()->height();
        if (missing <= 0) break;
        if (w->isMaximized()) {
            w->showNormal();
            test::shots::settle(300);
        }
        const int want = w->height() + missing;
        w->resize(was.width(), want);
        wait_for([&] { return w->height() >= want; }, 3000);
        test::shots::settle(500);
    }
    scroll->verticalScrollBar()->setValue(top());
    test::shots::settle(400);
    clear_notices(w);
    test::shots::settle_still(w);
    const QPoint origin = shown->mapTo(w, QPoint(0, 0));
    const int view_top = scroll->viewport()->mapTo(shown, QPoint(0, 0)).y();
    const int end = view_top + bottom() - scroll->verticalScrollBar()->value();
    const int height = std::min(shown->height(), end);
    const bool ok = save(w->grab(QRect(origin, QSize(shown->width(), height))).toImage(), name, kSmallWidth);
    if (w->size() != was) {
        if (maximized) {
            w->showMaximized();
        } else {
            w->resize(was);
        }
        wait_for([&] { return w->size() == was; }, 3000);
        test::shots::settle(500);
    }
    return ok;
}

// Whether a row of a list shows the text (in the row's own widget, if it has one).
bool row_says(QListWidget* list, int row, const QString& text) {
    QListWidgetItem* item = list->item(row);
    if (item->text().contains(text)) return true;
    if (QWidget* shown = list->itemWidget(item))
        for (QLabel* label : shown->findChildren<QLabel*>())
            if (label->text().contains(text)) return true;
    return false;
}

QWidget* page(Dashboard* w, const QString& label) {
    auto* tabs = w->tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == label) {
            tabs->setCurrentIndex(i);
            wait_for([&] { return tabs->currentIndex() == i && tabs->widget(i)->isVisible(); }, 5000);
            test::shots::settle(600);
            clear_notices(w);
            return tabs->widget(i);
        }
    fail("the sidebar has no " + label.toStdString());
    return nullptr;
}

// ------------------------------------------------------------ the look

// The help marker and gear in a page's corner cover none of the page's
// buttons or fields at the width the pictures are taken at.
bool corner_covers_nothing(QWidget* shown, const QString& label) {
    if (!shown) return false;
    auto* tab = qobject_cast<gui::help::TabWithHelp*>(shown);
    if (!tab) tab = shown->findChild<gui::help::TabWithHelp*>();
    if (!tab) return fail(label.toStdString() + " has no help corner");
    QRect corner;
    for (QWidget* c : {static_cast<QWidget*>(tab->badge()), static_cast<QWidget*>(tab->gear())})
        if (c && c->isVisible()) corner |= c->geometry();
    if (corner.isEmpty()) return true;
    bool ok = true;
    for (QWidget* x : tab->findChildren<QWidget*>()) {
        // A page may have a badge and no gear, or the other way round.
        const auto in = [x](QWidget* part) { return part && (x == part || part->isAncestorOf(x)); };
        if (in(tab->badge()) || in(tab->gear())) continue;
        const bool touchable = qobject_cast<QAbstractButton*>(x) || qobject_cast<QLineEdit*>(x) ||
                               qobject_cast<QComboBox*>(x) || qobject_cast<QAbstractSpinBox*>(x);
        if (!touchable || !x->isVisible()) continue;
        // Only what shows: a control scrolled out of sight is not covered.
        const QRect seen = x->visibleRegion().boundingRect();
        if (seen.isEmpty()) continue;
        const QRect at(x->mapTo(tab, seen.topLeft()), seen.size());
        if (at.intersects(corner)) {
            const QString name = x->objectName().isEmpty() ? QString::fromLatin1(x->metaObject()->className())
                                                           : x->objectName();
            const auto* b = qobject_cast<QAbstractButton*>(x);
            ok = fail(label.toStdString() + ": the corner covers " + name.toStdString() +
                      (b && !b->text().isEmpty() ? " \"" + b->text().toStdString() + "\"" : std::string()));
        }
    }
    return ok;
}

// The TOOLS shelf's buttons draw as the page's outlined pills: the ground
// of the page shows through their inside and at their rounded corners,
// where a stock tool button paints its own square fill and frame.
bool tool_pills_drawn_as_pills(Dashboard* w) {
    auto* shelf = w->findChild<QWidget*>(QStringLiteral("missionToolsShelf"));
    if (!shelf) return fail("the Today page has no TOOLS shelf");
    const QList<QToolButton*> pills = shelf->findChildren<QToolButton*>();
    if (pills.isEmpty()) return fail("the TOOLS shelf has no buttons");
    // No pill under the pointer: a hovered one is tinted on purpose.
    QCursor::setPos(w->mapToGlobal(QPoint(w->width() / 2, w->height() - 4)));
    test::shots::settle(300);
    const QImage shot = w->grab().toImage();
    const auto near = [](QColor a, QColor b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) <=
               12;
    };
    bool ok = true;
    for (QToolButton* pill : pills) {
        if (!pill->isVisible()) continue;
        const QRect r(pill->mapTo(w, QPoint(0, 0)), pill->size());
        const QColor ground = shot.pixelColor(r.left() - 3, r.center().y());
        const QColor inside = shot.pixelColor(r.left() + 3, r.center().y());
        const QColor corner = shot.pixelColor(r.left() + 1, r.top() + 1);
        if (!near(inside, ground) || !near(corner, ground))
            ok = fail("the TOOLS button \"" + pill->text().toStdString() + "\" is drawn as a stock button (inside " +
                      inside.name().toStdString() + ", corner " + corner.name().toStdString() + ", page " +
                      ground.name().toStdString() + ")");
    }
    return ok;
}

// ----------------------------------------------------------- the person's day

// What a person has gathered by the middle of a working day, put in through
// the stores the start-up made (the missions file was written before it).
void seed(Dashboard* w) {
    const auto& st = w->stores();
    const double now = orvane::now();
    if (st.mission_store) {
        st.mission_store->add_minutes("focused", 96);
        st.mission_store->add_minutes("distracted", 14);
    }
    if (st.notes_store) {
        st.notes_store->add("Budget questions for Dana",
                            "# Budget questions\n\n- Is the travel line **per person** or per team?\n"
                            "- When does finance close the quarter?\n- Who signs off above 5k?\n\n"
                            "See also [[Quarterly report outline]].");
        st.notes_store->add("Quarterly report outline",
                            "## Outline\n\n1. What we shipped\n2. The numbers\n3. What comes next\n");
        st.notes_store->add("Reading list", "- *Deep Work*\n- *The Checklist Manifesto*\n");
    }
    if (st.brain_dump_store) {
        const char* captures[][3] = {{"Ask Dana whether the travel budget is per person", "question", "Budget"},
                                     {"Book the dentist for next week", "task", "Errands"},
                                     {"A chart of sales by region would make page 2 clearer", "idea", "Report"},
                                     {"Renew the parking permit on Friday", "reminder", "Errands"},
                                     {"Podcast idea: one tool a week, five minutes", "idea", "Side project"}};
        for (const auto& c : captures) {
            BrainDumpItem item = st.brain_dump_store->add(c[0], c[1]);
            st.brain_dump_store->update(item.id, json{{"topic", c[2]}});
        }
    }
    if (st.reminder_store) {
        NewReminder r;
        r.content = "Send the report to Dana";
        r.fire_at = now + 3 * 3600;
        st.reminder_store->add(r);
    }
    if (st.timer_store) {
        NewTimer t;
        t.label = "Focus block";
        t.length_sec = 25 * 60;
        st.timer_store->start(t);
    }
    if (st.goal_store) st.goal_store->add("Finish the quarterly report by Friday");
    if (st.conversation) {
        st.conversation->add("user", "I keep drifting to the news this morning. Can you help me stay on the report?");
        st.conversation->add("assistant",
                             "Of course. You have two tasks left: pulling the sales numbers and drafting the "
                             "summary. Want me to block news sites until lunch, and check in after your next "
                             "25 minutes?");
    }
}

// --------------------------------------------------------------- the morning

bool drive_morning() {
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible(); }, 20000))
        return fail("the main window did not come up");
    test::shots::open_folder();
    auto* pages = gui::day_page::day_pages_of(*w);
    if (!pages || !wait_for([&] { return pages->day_page_is_takeover(); }, 15000))
        return fail("the morning did not open on Start your day");
    gui::daily_mission::MissionForm* form = pages->day_page()->form();
    if (!form || !form->intent_input()) return fail("Start your day has no form");
    form->intent_input()->setFocus();
    test::shots::settle(300);
    type(QStringLiteral("Finish the quarterly report draft, then reply to Dana about the budget."));
    test::shots::settle(800);
    clear_notices(w);
    return shoot_window(w, QStringLiteral("start-your-day"));
}

// ---------------------------------------------------------------- the day

gui::surfaces::CollapsibleSection* section_titled(gs::SettingsPage* settings, const QString& cat,
                                                  const QString& title) {
    for (const auto& s : settings->settings_cat_sections[cat])
        if (s && s->header()->text().trimmed().replace(QStringLiteral("&&"), QStringLiteral("&")) == title) return s;
    return nullptr;
}

// One category of Settings with one of its sections open at the top, whole
// or, when `until` names one of its buttons, down to that button (a long
// section's first part).
bool settings_section(Dashboard* w, const QString& cat, const QString& title, const QString& name,
                      const QString& until = QString()) {
    QWidget* shown = page(w, QStringLiteral("Settings"));
    if (!shown) return false;
    gs::SettingsPage* settings = w->settings_page();
    if (!settings || !settings->settings_rail) return fail("the Settings page has no rail");
    QListWidget* rail = settings->settings_rail;
    for (int row = 0; row < rail->count(); ++row)
        if (rail->item(row)->data(Qt::UserRole).toString() == cat) {
            click_at(rail->viewport()->mapToGlobal(rail->visualItemRect(rail->item(row)).center()));
            break;
        }
    if (!wait_for([&] { return settings->settings_active_cat == cat; }, 10000))
        return fail("Settings did not open " + cat.toStdString());
    test::shots::settle(400);
    auto* section = section_titled(settings, cat, title);
    if (!section) return fail("no " + title.toStdString() + " section under " + cat.toStdString());
    if (!section->is_expanded()) click(section->header());
    if (!wait_for([&] { return section->is_expanded(); }, 10000)) return fail(title.toStdString() + " did not open");
    test::shots::settle(900);
    QScrollArea* scroll = settings->settings_scroll;
    // Below a whole section only the gap before the next one; below a
    // button a little of the section's own ground.
    QWidget* last = section;
    int below = 6;
    if (!until.isEmpty()) {
        below = 14;
        last = nullptr;
        for (QAbstractButton* b : section->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == until) last = b;
        if (!last) return fail("no " + until.toStdString() + " in " + title.toStdString());
    }
    const auto top = [&] { return section->mapTo(scroll->widget(), QPoint(0, 0)).y(); };
    const auto bottom = [&] { return last->mapTo(scroll->widget(), QPoint(0, last->height())).y() + below; };
    const bool ok = shoot_scrolled(w, shown, scroll, top, bottom, name);
    click(section->header());
    wait_for([&] { return !section->is_expanded(); }, 3000);
    return ok;
}

bool shoot_companion(Dashboard* w) {
    QWidget* chat = w->chat_widget();
    if (!chat) return fail("no floating companion");
    chat->show();
    chat->raise();
    test::shots::settle(800);
    const bool ok = shoot_widget(chat, QStringLiteral("companion"), 0);
    chat->hide();
    return ok;
}

bool shoot_rera(Dashboard* w) {
    auto* flows = w->findChild<gui::anywhere_flows::AnywhereFlows*>();
    if (!flows) return fail("no anywhere tools");
    flows->show_helm();
    if (!wait_for([&] { return flows->helm() && flows->helm()->isVisible(); }, 5000))
        return fail("the Rera did not come up");
    test::shots::settle(900);
    const bool ok = shoot_window(flows->helm(), QStringLiteral("rera"));
    flows->close_helm_if_visible();
    test::shots::settle(400);
    return ok;
}

// The warn-first countdown: a program on the blocked list comes to the
// front, and the HEADS UP card comes up over it.
bool shoot_countdown(Dashboard* w) {
    const char* blocked = std::getenv("ORVANE_README_BLOCKED");
    if (!blocked || !*blocked) return fail("ORVANE_README_BLOCKED names no program to block");
    w->showMinimized();
    QProcess program;
    program.start(QString::fromUtf8(blocked), {QStringLiteral("-title"), QStringLiteral("Steam"),
                                               QStringLiteral("-geometry"), QStringLiteral("700x400+200+150"),
                                               QStringLiteral("Library")});
    if (!program.waitForStarted(5000)) return fail("the blocked program did not start");
    run_tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                                         QStringLiteral("Steam"), QStringLiteral("windowactivate")});
    gui::overlay::OverlayWindow* card = nullptr;
    wait_for(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* o = qobject_cast<gui::overlay::OverlayWindow*>(top); o && o->isVisible()) card = o;
            return card != nullptr;
        },
        60000);
    bool ok = false;
    if (!card || !card->card()) {
        ok = fail("no HEADS UP card came up over the blocked program");
    } else {
        test::shots::settle_still(card, 4000);
        QFrame* frame = card->card();
        const QRect inside(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        ok = shoot_area(inside.adjusted(-36, -36, 36, 36), QStringLiteral("block-countdown"), kSmallWidth);
        card->close();
    }
    program.kill();
    program.waitForFinished(3000);
    w->showNormal();
    return ok;
}

bool drive_day() {
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    put_companion_away(w);
    test::shots::open_folder();
    try {
        seed(w);
    } catch (const std::exception& e) {
        return fail(std::string("filling the stores failed: ") + e.what());
    }
    w->showMaximized();
    wait_for([&] { return w->width() >= 1200; }, 5000);
    test::shots::settle(800);

    page(w, QStringLiteral("Today"));
    if (auto* today = w->findChild<gui::today::TodayPage*>()) today->refresh_today_full();
    test::shots::settle(900);
    clear_notices(w);
    bool ok = shoot_window(w, QStringLiteral("main-window"), kLargeWidth);
    ok = tool_pills_drawn_as_pills(w) && ok;
    ok = corner_covers_nothing(w->tabs()->widget(w->tabs()->currentIndex()), QStringLiteral("Today")) && ok;

    if (QWidget* calendar = page(w, QStringLiteral("Calendar"))) {
        ok = corner_covers_nothing(calendar, QStringLiteral("Calendar")) && ok;
        auto* scroll = calendar->findChild<QScrollArea*>(QStringLiteral("calScroll"));
        if (!scroll) {
            ok = fail("the Calendar has no scrolled body");
        } else {
            // The week itself: the page down to the foot of its day cards.
            const auto week_bottom = [&] {
                int end = 0;
                for (QWidget* day : scroll->widget()->findChildren<QWidget*>(QStringLiteral("calDay")))
                    if (day->isVisible())
                        end = std::max(end, day->mapTo(scroll->widget(), QPoint(0, day->height())).y());
                return end + 14;
            };
            ok = shoot_scrolled(w, calendar, scroll, [] { return 0; }, week_bottom, QStringLiteral("calendar")) && ok;
        }
    }
    if (QWidget* brain_dump = page(w, QStringLiteral("Brain Dump"))) {
        ok = shoot_window(brain_dump, QStringLiteral("brain-dump")) && ok;
        ok = corner_covers_nothing(brain_dump, QStringLiteral("Brain Dump")) && ok;
    } else {
        ok = false;
    }
    if (QWidget* notes = page(w, QStringLiteral("Notes"))) {
        if (auto* panel = w->findChild<gui::notes_tab::NotesPanel*>()) {
            panel->_refresh_list();
            QListWidget* list = panel->list();
            for (int row = 0; row < list->count(); ++row)
                if (row_says(list, row, QStringLiteral("Budget"))) {
                    click_at(list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center()));
                    break;
                }
            if (!wait_for([&] { return panel->showing_note(); }, 10000)) ok = fail("a click did not open the note");
            test::shots::settle(700);
        }
        ok = shoot_window(notes, QStringLiteral("notes")) && ok;
        ok = corner_covers_nothing(notes, QStringLiteral("Notes")) && ok;
    }
    ok = shoot_companion(w) && ok;
    ok = shoot_rera(w) && ok;
    ok = settings_section(w, QStringLiteral("companion"), QStringLiteral("AI MODE"), QStringLiteral("settings")) && ok;
    ok = settings_section(w, QStringLiteral("data"), QStringLiteral("BACKUP & RESTORE"), QStringLiteral("backup")) && ok;
    ok = settings_section(w, QStringLiteral("advanced"), QStringLiteral("AGENT ACCESS (MCP)"),
                          QStringLiteral("agent-access"), QStringLiteral("Set up by hand instead")) &&
         ok;
    ok = settings_section(w, QStringLiteral("advanced"), QStringLiteral("SYNC ACROSS DEVICES"), QStringLiteral("sync")) &&
         ok;
    page(w, QStringLiteral("Today"));
    ok = shoot_countdown(w) && ok;
    // Anything still open (a card, a question) goes, so the program can quit.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w && top->isVisible()) top->close();
    return ok;
}

bool drive() { return pass() == "morning" ? drive_morning() : drive_day(); }

}  // namespace

int main(int argc, char** argv) {
    Driver d;
    d.name = "readme pictures";
    d.drive = drive;
    d.settle_ms = 200;
    return run_program(argc, argv, "ORVANE_README_PICTURES_ROOT", std::move(d));
}
