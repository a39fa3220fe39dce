// The whole program as it ships, on a private X display, over a data folder
// seeded as a person's after a few days of use: setup finished, today with
// a mission and tasks (the shell writes it before the start), and notes,
// captures with topics, a deck, timers, an alarm, reminders, goals, rules
// and a plan from a connected app waiting for its review, put in by a first
// run through the stores its start-up made (ORVANE_REAL_LOOK_SEED=1), which
// then quits: the second run starts on that folder as a person's program
// would.
//
// The driver visits every page of the sidebar, every Settings category and
// every section of each opened in turn, a drop-down's list, the Today
// page's menus, the tray menu, the palette, the Rera, each anywhere tool's
// pop-up, the floating companion and the cards that ask for a timer's
// length, the backup password and a custom accent, and writes one PNG
// each under the screenshot folder (real-<what>.png); last it picks
// another accent in Settings and looks at the Today page again.  Each
// shown window is looked over (tests/fakes/look_check.h): a widget drawn
// by the toolkit's own style, a light palette, a system message box or two
// interactive widgets covering each other, or one on a card's edge, fails
// the run.  Every rounded window's corners are compared, on screen, with
// what lies behind them (the window moved aside for a moment): an opaque
// black corner over a background that is not black fails.
//
// The pictures are taken twice.  First on the desktop as it is, with no
// compositing manager (real/plain/), where the pages are also looked over
// at three window sizes (the smallest the window allows, a middle one and
// 1600x1000).  Then the driver starts the compositor the script names
// (ORVANE_REAL_LOOK_COMPOSITOR), waits for the program to see it, and
// takes the pages, dialogs, capsules and pop-ups again (real/composited/);
// last it stops the compositor and checks that a rounded window is shaped
// again.  It prints "real look e2e: PASSED" or its failures, then quits
// the program.
//
// Without ORVANE_REAL_LOOK_E2E_ROOT set it is the program as it ships.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/conversation_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/clipboard_history.h"
#include "data/clock_engine.h"
#include "data/dictation_history.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "e2e_driver.h"
#include "fakes/look_check.h"
#include "fakes/screenshots.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/theme/surface_shape.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "gui/window/palette/command_palette.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/shell/tray.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"
#include "gui/day/today/today_page.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "planning/planning_service.h"
#include "planning_wiring.h"

namespace {

using namespace orvane;
using gui::dashboard::Dashboard;
using namespace orvane::test::e2e;
namespace look = orvane::test::look;
namespace shots = orvane::test::shots;
namespace gs = orvane::gui::settings_page;

struct Run {
    Dashboard* w = nullptr;
    // Each fault once, with the first picture it was seen on.
    std::map<std::string, QString> faults;
    int pictures = 0;
    int corners_checked = 0;
    // The set being taken: "plain" or "composited".
    QString set = QStringLiteral("plain");
};

Run& run() {
    static Run r;
    return r;
}

// "Apps && Sites" -> "apps-sites".
QString slug(QString text) {
    text = text.trimmed().toLower().replace(QStringLiteral("&&"), QStringLiteral("&"));
    QString out;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) out += c;
        else if (!out.endsWith(QLatin1Char('-'))) out += QLatin1Char('-');
    }
    while (out.endsWith(QLatin1Char('-'))) out.chop(1);
    return out;
}

void take(QWidget* window, const QString& what);

// ---------------------------------------------------------------- corners

bool near_black(QRgb c) { return qRed(c) <= 12 && qGreen(c) <= 12 && qBlue(c) <= 12; }

// The four corner pixels of a rounded window as the screen shows them,
// against the same pixels with the window moved aside: a corner that is
// black over a background that is not fails.  Only translucent windows
// have corners of their own.
// The whole screen just before a pop-up opened: what lies behind it, since
// a pop-up moved aside would close.
QImage& screen_before_popup() {
    static QImage image;
    return image;
}

void remember_screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    screen_before_popup() = screen ? screen->grabWindow(0).toImage() : QImage();
}

void check_corners(QWidget* window, const QString& name) {
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_TranslucentBackground)) return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect g = window->frameGeometry();
    const auto grab = [&] { return screen->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage(); };
    const QImage shown = grab();
    QImage behind;
    if ((window->windowFlags() & Qt::WindowType_Mask) == Qt::Popup) {
        if (screen_before_popup().isNull()) return;
        behind = screen_before_popup().copy(g.translated(-screen->geometry().topLeft()));
    } else {
        const QPoint was = window->pos();
        window->move(was.x(), screen->geometry().bottom() + 400);
        shots::settle(150);
        behind = grab();
        window->move(was);
        shots::settle(150);
        const QPoint centre(shown.width() / 2, shown.height() / 2);
        if (!shown.isNull() && shown.size() == behind.size() && shown.pixel(centre) == behind.pixel(centre) &&
            window->pos() == was) {
            say(name.toStdString() + ": the window did not move aside; its corners were not compared");
            return;
        }
    }
    if (shown.size() != behind.size() || shown.isNull()) return;
    ++run().corners_checked;
    const int w = shown.width() - 1, h = shown.height() - 1;
    for (const QPoint p : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
        if (near_black(shown.pixel(p)) && !near_black(behind.pixel(p))) {
            const std::string f = "a black corner at " + std::to_string(p.x()) + "," + std::to_string(p.y()) +
                                  " (" + run().set.toStdString() + ")";
            run().faults.emplace(name.toStdString() + ": " + f, name);
            fail(name.toStdString() + ": " + f);
            return;
        }
    }
}

// A question of the start (the usage question comes minutes in) that came
// up over the window while the driver went round: its own picture, then
// answered No, so it never stands in another picture.
std::vector<gui::controls::ZuveveModal*> start_questions(const QWidget* keep) {
    std::vector<gui::controls::ZuveveModal*> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* card = qobject_cast<gui::controls::ZuveveModal*>(top);
        if (card && card != keep && card->isVisible() && card->parentWidget() == run().w) out.push_back(card);
    }
    return out;
}

void answer_start_questions(const QWidget* keep) {
    for (gui::controls::ZuveveModal* card : start_questions(keep)) {
        take(card, QStringLiteral("start-question-") + slug(card->windowTitle()));
        card->reject();
        shots::settle(300);
    }
}

// The picture of a shown window, and the look over it.
void take(QWidget* window, const QString& what) {
    if (!window || !window->isVisible()) {
        fail("nothing on screen for " + what.toStdString());
        return;
    }
    const QString name = QStringLiteral("real-") + what;
    // A toast is a moment's notice over the page, not the page.
    for (int i = 0; run().w && i < 5; ++i) {
        auto* toast = gui::surfaces::current_toast(run().w);
        if (!toast) break;
        toast->dismiss();
        shots::settle(400);
    }
    QElapsedTimer took;
    took.start();
    // One that comes up while the picture is taken: answered, and the
    // picture taken again without it.
    for (int again = 0; again < 3; ++again) {
        answer_start_questions(window);
        shots::save_window(window, name);
        if (start_questions(window).empty()) break;
    }
    ++run().pictures;
    check_corners(window, name);
    for (const std::string& f : look::faults(window)) {
        if (run().faults.count(f)) continue;
        run().faults.emplace(f, name);
        fail(name.toStdString() + ": " + f);
    }
    say(name.toStdString() + " in " + std::to_string(took.elapsed()) + " ms");
}

template <class T>
T* shown_top() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(top); t && t->isVisible()) return t;
    return nullptr;
}

// The top-level window (not the main window, nor one of `before`) that
// came up last.
QWidget* new_window(const std::set<QWidget*>& before) {
    QWidget* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != run().w && !before.count(top)) found = top;
    return found;
}

std::set<QWidget*> windows_now() {
    std::set<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) out.insert(top);
    return out;
}

// ------------------------------------------------------------------ seeding

void seed(Dashboard* w) {
    const auto& st = w->stores();
    const double now = orvane::now();
    if (st.notes_store) {
        st.notes_store->add("Quarterly report outline",
                            "# Outline\n\n- Sales by region\n- What changed since spring\n- Next quarter's bets");
        st.notes_store->add("Call with Dana", "Ask about the supplier contract and the March numbers.");
    }
    if (st.brain_dump_store) {
        for (const auto& [text, topic] : {std::pair{"Book the dentist for next week", "Errands"},
                                          std::pair{"Idea: a one-page summary for the board", "Work"},
                                          std::pair{"Buy a birthday present for Alex", "Errands"}}) {
            BrainDumpItem item = st.brain_dump_store->add(text);
            st.brain_dump_store->update(item.id, json{{"topic", topic}});
        }
    }
    if (st.learning_store) {
        st.learning_store->add("la pomme", "the apple", "French");
        st.learning_store->add("le pain", "the bread", "French");
        st.learning_store->add("merci", "thank you", "French");
    }
    if (st.reminder_store) {
        for (const auto& [text, in] : {std::pair{"Send the report to Dana", 2 * 3600.0},
                                       std::pair{"Water the plants", 26 * 3600.0}}) {
            NewReminder r;
            r.content = text;
            r.fire_at = now + in;
            st.reminder_store->add(r);
        }
    }
    if (st.goal_store) {
        st.goal_store->add("Run a half marathon in the autumn");
        st.goal_store->add("Finish the quarterly report on time");
    }
    if (st.timer_store) {
        NewTimer t;
        t.label = "Tea";
        t.length_sec = 600;
        st.timer_store->start(t);
    }
    if (w->clock_engine()) w->clock_engine()->add_alarm("Stand-up", 9, 30);
    if (st.conversation) {
        st.conversation->add("user", "What should I start with?");
        st.conversation->add("assistant", "Start with the sales numbers: the summary needs them.");
    }
    if (st.dictation_history) st.dictation_history->add("Remind me to call Dana after lunch.");
    if (ConfigManager* config = w->config()) {
        settings::websites_blocked.set(*config, json::array({"news.example", "video.example"}));
        settings::apps_blocked.set(*config, json::array({"solitaire"}));
    }
    if (auto* planning = app::PlanningController::of(w)) {
        auto pretend = planning->dev_pretend_planner();
        const auto [changes, note] = app::PlanningController::dev_plan_sample(QDate::currentDate());
        planning->service().propose(pretend.second.client, changes, note);
    }
}

// ------------------------------------------------------------------ visits

QWidget* open_page(Dashboard* w, const QString& label) {
    auto* tabs = w->tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == label) {
            tabs->setCurrentIndex(i);
            wait_for([&] { return tabs->currentIndex() == i && tabs->widget(i)->isVisible(); }, 5000);
            shots::settle(500);
            return tabs->widget(i);
        }
    return nullptr;
}

void visit_pages(Dashboard* w) {
    auto* tabs = w->tabs();
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i) labels << tabs->tabText(i);
    for (const QString& label : labels) {
        if (!open_page(w, label)) {
            fail("no page " + label.toStdString());
            continue;
        }
        take(w, QStringLiteral("page-") + slug(label));
    }
}

// A menu of a button, popped up under it, taken and closed.
void take_menu(QMenu* menu, QWidget* under, const QString& what) {
    if (!menu || !under) {
        fail("no menu for " + what.toStdString());
        return;
    }
    remember_screen();
    menu->popup(under->mapToGlobal(QPoint(0, under->height())));
    wait_for([&] { return menu->isVisible(); }, 3000);
    shots::settle(300);
    take(menu, what);
    menu->hide();
    shots::settle(200);
}

void visit_today(Dashboard* w) {
    open_page(w, QStringLiteral("Today"));
    auto* today = w->findChild<gui::today::TodayPage*>();
    if (!today) {
        fail("no Today page");
        return;
    }
    for (QToolButton* b : today->findChildren<QToolButton*>())
        if (b->menu() && b->isVisible()) {
            const QString name = slug(b->text()).isEmpty() ? slug(b->objectName()) : slug(b->text());
            take_menu(b->menu(), b, QStringLiteral("today-menu-") + name);
        }
}

// Notes with its first note open in the editor.
void visit_notes(Dashboard* w) {
    open_page(w, QStringLiteral("Notes"));
    auto* panel = w->findChild<gui::notes_tab::NotesPanel*>();
    if (!panel || !panel->list() || panel->list()->count() == 0) {
        fail("Notes shows none of the notes");
        return;
    }
    panel->list()->setCurrentRow(0);
    shots::settle(600);
    take(w, QStringLiteral("notes-open"));
}

void visit_settings(Dashboard* w) {
    QWidget* page = open_page(w, QStringLiteral("Settings"));
    gs::SettingsPage* settings = w->settings_page();
    if (!page || !settings || !settings->settings_scroll) {
        fail("no Settings page");
        return;
    }
    const auto& cats = gs::settings_categories();
    for (int row = 0; row < static_cast<int>(cats.size()); ++row) {
        const QString key = cats[static_cast<std::size_t>(row)].key;
        settings->on_settings_cat_changed(row);
        if (!wait_for([&] { return settings->settings_active_cat == key; }, 10000)) {
            fail("Settings did not open " + key.toStdString());
            continue;
        }
        shots::settle(400);
        settings->settings_scroll->verticalScrollBar()->setValue(0);
        take(w, QStringLiteral("settings-") + key);
        for (const auto& section : settings->settings_cat_sections[key]) {
            if (!section || !section->isVisible()) continue;
            const bool was_open = section->is_expanded();
            if (!was_open) section->setExpanded(true);
            wait_for([&] { return !section || !shots::animating(section); }, 3000);
            shots::settle(300);
            if (!section) continue;
            settings->settings_scroll->verticalScrollBar()->setValue(section->y());
            shots::settle(200);
            take(w, QStringLiteral("settings-%1-%2").arg(key, slug(section->header()->text())));
            if (!was_open && section) section->setExpanded(false);
            shots::settle(200);
        }
    }
}

// The list of the first shown drop-down on the Settings page.
void visit_combo_list(Dashboard* w) {
    open_page(w, QStringLiteral("Settings"));
    gs::SettingsPage* settings = w->settings_page();
    QComboBox* combo = nullptr;
    if (settings) {
        settings->on_settings_cat_changed(2);  // Appearance
        shots::settle(400);
        for (QComboBox* c : settings->settings_root->findChildren<QComboBox*>())
            if (c->isVisible() && c->count() > 1) {
                combo = c;
                break;
            }
    }
    if (!combo) {
        fail("no drop-down on the Settings page");
        return;
    }
    settings->settings_scroll->ensureWidgetVisible(combo, 0, 200);
    shots::settle(200);
    const auto before = windows_now();
    remember_screen();
    combo->showPopup();
    shots::settle(500);
    take(new_window(before), QStringLiteral("combo-list"));
    combo->hidePopup();
    shots::settle(200);
}

void visit_tray_menu() {
    QMenu* tray_menu = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(top))
            for (QAction* a : m->actions())
                if (a->text() == QString::fromLatin1(gui::shell::kOpenDashboard)) tray_menu = m;
    if (!tray_menu) {
        fail("no tray menu");
        return;
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    remember_screen();
    tray_menu->popup(QPoint(screen.right() - 320, screen.top() + 40));
    wait_for([&] { return tray_menu->isVisible(); }, 3000);
    shots::settle(300);
    take(tray_menu, QStringLiteral("tray-menu"));
    tray_menu->hide();
}

void visit_palette(Dashboard* w) {
    w->frame().open_command_palette(*w);
    auto* palette = w->findChild<gui::palette::CommandPalette*>(QStringLiteral("commandPalette"));
    if (!palette || !wait_for([&] { return palette->isVisible(); }, 10000)) {
        fail("the palette did not open");
        return;
    }
    shots::settle(400);
    take(palette, QStringLiteral("palette"));
    palette->hide();
    shots::settle(200);
}

void visit_anywhere(Dashboard* w) {
    auto* flows = w->findChild<gui::anywhere_flows::AnywhereFlows*>();
    if (!flows) {
        fail("no anywhere tools");
        return;
    }
    if (flows->services().clipboard_history) {
        flows->services().clipboard_history->add("https://example.org/quarterly-report");
        flows->services().clipboard_history->add("Sales by region, March");
    }
    struct Tool {
        const char* name;
        std::function<void()> open;
    };
    const std::vector<Tool> tools{
        {"rera", [flows] { flows->show_helm(); }},
        {"quick-capture", [flows] { flows->show_quick_capture(); }},
        {"quick-add", [flows] { flows->show_quick_add(); }},
        {"clipboard", [flows] { flows->show_clipboard(); }},
        {"text-transform", [flows] { flows->show_text_transform(); }},
        {"dictation-history", [flows] { flows->show_dictation_history(); }},
        {"region-capture", [flows] { flows->start_screenshot_assist(); }},
    };
    for (const Tool& tool : tools) {
        const auto before = windows_now();
        tool.open();
        QWidget* popup = nullptr;
        wait_for([&] { return (popup = new_window(before)) != nullptr; }, 4000);
        shots::settle(700);
        popup = new_window(before);
        take(popup, QStringLiteral("anywhere-") + QString::fromLatin1(tool.name));
        if (popup) popup->close();
        flows->close_helm_if_visible();
        shots::settle(400);
    }
}

void visit_companion(Dashboard* w) {
    QWidget* chat = w->chat_widget();
    if (!chat) {
        fail("no floating companion");
        return;
    }
    chat->show();
    chat->raise();
    shots::settle(800);
    take(chat, QStringLiteral("companion-window"));
    chat->hide();
}

// A card that `open` shows and waits on: its picture taken once it is up,
// then cancelled, which ends the wait.
void take_card(const std::function<void()>& open, const QString& what) {
    const auto before = windows_now();
    bool taken = false;
    auto* poll = new QTimer;
    poll->setInterval(100);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* card = qobject_cast<gui::controls::ZuveveModal*>(top);
            if (!card || before.count(card) || !card->isVisible()) continue;
            poll->stop();
            shots::settle(500);
            take(card, what);
            taken = true;
            card->reject();
            return;
        }
        if (waited.elapsed() > 5000) poll->stop();
    });
    poll->start();
    open();
    poll->stop();
    delete poll;
    if (!taken) fail("no card came up for " + what.toStdString());
}

// The cards that ask for a number or a password: how long a timer from the
// header runs, and the backup password.
void visit_asking_cards(Dashboard* w) {
    if (auto* pill = w->findChild<gui::timer_pill::TimerPill*>())
        take_card([pill] { pill->ask_minutes(); }, QStringLiteral("card-timer-how-long"));
    else
        fail("no header timer");
    open_page(w, QStringLiteral("Settings"));
    gs::SettingsPage* settings = w->settings_page();
    QPushButton* set_password = nullptr;
    if (settings && settings->settings_root)
        for (QPushButton* b : settings->settings_root->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Set password\u2026")) set_password = b;
    if (!set_password) {
        fail("no backup password button in Settings");
        return;
    }
    take_card([set_password] { set_password->click(); }, QStringLiteral("card-backup-password"));
    QPushButton* custom = nullptr;
    for (QPushButton* b : settings->settings_root->findChildren<QPushButton*>())
        if (b->text().startsWith(QStringLiteral("Custom"))) custom = b;
    if (custom) take_card([custom] { custom->click(); }, QStringLiteral("card-accent-colour"));
    else fail("no custom accent button in Settings");
}

// The swatch of an accent in Settings, Appearance, pressed as a person
// would; false when it is not there.
bool press_swatch(Dashboard* w, const QString& label) {
    open_page(w, QStringLiteral("Settings"));
    gs::SettingsPage* settings = w->settings_page();
    if (!settings) return false;
    const auto& cats = gs::settings_categories();
    for (int row = 0; row < static_cast<int>(cats.size()); ++row)
        if (cats[static_cast<std::size_t>(row)].key == QStringLiteral("appearance")) settings->on_settings_cat_changed(row);
    shots::settle(400);
    for (QAbstractButton* b : settings->settings_root->findChildren<QAbstractButton*>())
        if (b->toolTip() == label && b->width() == b->height()) {
            b->click();
            shots::settle(400);
            return true;
        }
    return false;
}

// An accent picked while the program runs shows at once: the Today page
// drawn again in it, with no sheet of its widgets still in the default
// teal.  The default is picked again after.
void visit_accent_change(Dashboard* w) {
    if (!press_swatch(w, QStringLiteral("Rose"))) {
        fail("no Rose swatch in Settings, Appearance");
        return;
    }
    QWidget* today = open_page(w, QStringLiteral("Today"));
    if (today) {
        take(w, QStringLiteral("accent-rose-today"));
        for (QWidget* c : today->findChildren<QWidget*>()) {
            const QString sheet = c->styleSheet();
            if (c->isVisible() && (sheet.contains(QStringLiteral("#18C8C8"), Qt::CaseInsensitive) ||
                                   sheet.contains(QStringLiteral("rgba(24, 200, 200"))))
                fail("still in the default accent after a change: " + look::name_of(c));
        }
    }
    if (!press_swatch(w, QStringLiteral("Teal"))) fail("no Teal swatch in Settings, Appearance");
}

// ------------------------------------------------------------- sizes

// Every page looked over at the smallest size the window allows, a middle
// one and 1600x1000: no control over another, none on a card's edge.
void visit_sizes(Dashboard* w) {
    const QSize was = w->size();
    const QSize smallest = w->minimumSize().expandedTo(QSize(1, 1));
    const QSize largest(1600, 1000);
    const QSize middle((smallest.width() + largest.width()) / 2, (smallest.height() + largest.height()) / 2);
    auto* tabs = w->tabs();
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i) labels << tabs->tabText(i);
    for (const QSize size : {smallest, middle, largest}) {
        if (w->isMaximized()) w->showNormal();
        w->resize(size);
        wait_for([&] { return w->size() == size; }, 3000);
        shots::settle(400);
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        if (w->size() != size) {
            fail("the window would not take " + at);
            continue;
        }
        for (const QString& label : labels) {
            if (!open_page(w, label)) continue;
            for (const std::string& f : look::overlaps(w)) {
                const std::string line = "page " + label.toStdString() + " at " + at + ": " + f;
                if (run().faults.emplace(line, QStringLiteral("sizes")).second) fail(line);
            }
        }
        say("every page looked over at " + at);
    }
    w->resize(was);
    shots::settle(400);
}

// ------------------------------------------------------------ compositor

// The set's pictures go to their own folder; a picture equal to one of the
// other set is written all the same, so the two sets lie side by side.
void begin_set(const QString& set) {
    run().set = set;
    shots::out_dir() = QString::fromUtf8(std::getenv("ORVANE_SCREENSHOT_DIR")) + QLatin1Char('/') + set;
    QDir().mkpath(shots::out_dir());
    shots::written().clear();
}

bool composited_now() {
    auto* g = gui::theme::surface_shape::guard();
    return g && g->composited();
}

// The pages, dialogs, capsules and pop-ups once more, with a compositing
// manager the driver starts (and stops after).  False when none is named.
bool composited_pass(Dashboard* w) {
    const char* program = std::getenv("ORVANE_REAL_LOOK_COMPOSITOR");
    if (!program || !*program) {
        say("no compositor named: the composited set is left out");
        return false;
    }
    if (composited_now()) return fail("the program saw a compositor before one was started");
    QProcess compositor;
    compositor.setProgram(QString::fromUtf8(program));
    compositor.start();
    if (!compositor.waitForStarted(5000)) return fail("the compositor did not start");
    if (!wait_for(composited_now, 10000)) {
        compositor.kill();
        compositor.waitForFinished(3000);
        return fail("the program did not see the compositor start");
    }
    say("the program saw the compositor start");
    shots::settle(800);
    begin_set(QStringLiteral("composited"));
    visit_pages(w);
    visit_today(w);
    visit_tray_menu();
    visit_palette(w);
    visit_anywhere(w);
    visit_companion(w);
    visit_asking_cards(w);
    answer_start_questions(nullptr);

    compositor.terminate();  // the compositor this driver started, by its own process
    if (!compositor.waitForFinished(5000)) {
        compositor.kill();
        compositor.waitForFinished(3000);
    }
    if (!wait_for([] { return !composited_now(); }, 10000))
        return fail("the program did not see the compositor stop");
    say("the program saw the compositor stop");
    // A rounded window shown again is shaped to its card at once.
    begin_set(QStringLiteral("plain"));
    visit_palette(w);
    if (auto* palette = w->findChild<gui::palette::CommandPalette*>(QStringLiteral("commandPalette"))) {
        palette->show();
        shots::settle(400);
        if (palette->testAttribute(Qt::WA_TranslucentBackground) && !gui::theme::surface_shape::shaped(palette))
            fail("the palette was not shaped again after the compositor stopped");
        palette->hide();
    }
    return true;
}

bool seed_only() {
    const char* v = std::getenv("ORVANE_REAL_LOOK_SEED");
    return v && std::string(v) == "1";
}

bool drive() {
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    run().w = w;
    if (seed_only()) {
        try {
            seed(w);
        } catch (const std::exception& e) {
            return fail(std::string("seeding the stores failed: ") + e.what());
        }
        say("the stores hold a few days of use");
        shots::settle(1500);
        return driver().failures.empty();
    }
    put_companion_away(w);
    shots::open_folder();
    begin_set(QStringLiteral("plain"));
    shots::settle(1500);

    visit_pages(w);
    visit_today(w);
    visit_notes(w);
    visit_settings(w);
    visit_combo_list(w);
    visit_tray_menu();
    visit_palette(w);
    visit_anywhere(w);
    visit_companion(w);
    visit_asking_cards(w);
    visit_accent_change(w);
    visit_sizes(w);
    composited_pass(w);

    say(std::to_string(run().pictures) + " pictures, " + std::to_string(run().corners_checked) +
        " rounded windows' corners compared, " + std::to_string(run().faults.size()) + " look fault(s)");
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w && top->isVisible()) top->close();
    if (shots::failures()) fail("a picture could not be written");
    return driver().failures.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Driver d;
    d.name = "real look";
    d.drive = drive;
    d.settle_ms = 200;
    return run_program(argc, argv, "ORVANE_REAL_LOOK_E2E_ROOT", std::move(d));
}
