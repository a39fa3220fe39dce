// The whole program as it ships, over the session's own credential store
// (the Secret Service of the run's private bus, whatever state its keyring
// is in), and a driver inside it that looks at what a person sees while
// the keyring may be showing a prompt: when the main window first painted
// (printed as "painted at <epoch ms>"), that it is not blank, that the tray
// icon docked and is drawn, what the API key section says (once more after
// typing ORVANE_KEYRING_KEY into it, if set), whether the "Saved" pill came
// up, and how long a click on another page took to answer.  Each line is
// printed as "keyring e2e: …"; last "keyring e2e: READY", and the program
// runs on until the test's signal ends it, or (ORVANE_KEYRING_QUIT=tray)
// it quits from the tray menu half a second later.
//
// Without ORVANE_KEYRING_E2E_ROOT set it is the program as it ships.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "core/worker_threads.h"
#include "e2e_driver.h"
#include "fakes/screenshots.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"

namespace {

using namespace orvane;
using gui::dashboard::Dashboard;
using namespace orvane::test::e2e;
namespace gs = orvane::gui::settings_page;

qint64 g_painted_at = 0;

// The first paint of the main window, seen from the application's first
// moment on.
class FirstPaint final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!g_painted_at && event->type() == QEvent::Paint)
            if (auto* w = qobject_cast<QWidget*>(watched); w && qobject_cast<Dashboard*>(w->window()))
                g_painted_at = QDateTime::currentMSecsSinceEpoch();
        return false;
    }
};

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// More than a handful of colours: something was drawn there.
int colours(const QImage& image) {
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            seen.insert(image.pixel(x, y));
            if (seen.size() > 64) return static_cast<int>(seen.size());
        }
    return static_cast<int>(seen.size());
}

// The tray icon: a child window of trayer's panel named after the program.
QRect tray_icon_rect() {
    const QString tree = run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    QString panel;
    for (const QString& line : tree.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("(\"panel\" \"trayer\")"))) {
            panel = line.trimmed().section(QLatin1Char(' '), 0, 0);
            break;
        }
    if (panel.isEmpty()) return {};
    const QString inside =
        run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), panel});
    for (const QString& line : inside.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("orvane"), Qt::CaseInsensitive)) continue;
        const QString id = line.trimmed().section(QLatin1Char(' '), 0, 0);
        const QString info = run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        int x = -1, y = -1, w = 0, h = 0;
        for (const QString& l : info.split(QLatin1Char('\n'))) {
            const QString t = l.trimmed();
            if (t.startsWith(QLatin1String("Absolute upper-left X:"))) x = t.section(QLatin1Char(':'), 1).toInt();
            if (t.startsWith(QLatin1String("Absolute upper-left Y:"))) y = t.section(QLatin1Char(':'), 1).toInt();
            if (t.startsWith(QLatin1String("Width:"))) w = t.section(QLatin1Char(':'), 1).toInt();
            if (t.startsWith(QLatin1String("Height:"))) h = t.section(QLatin1Char(':'), 1).toInt();
        }
        if (x >= 0 && w > 0 && h > 0) return {x, y, w, h};
    }
    return {};
}

gui::surfaces::CollapsibleSection* section_titled(gs::SettingsPage* page, const QString& cat, const QString& title) {
    for (const auto& s : page->settings_cat_sections[cat])
        if (s && s->header()->text().trimmed() == title) return s;
    return nullptr;
}

QString plain(const QString& rich) { return QTextDocumentFragment::fromHtml(rich).toPlainText().simplified(); }

int page_index(Dashboard* w, const QString& name) {
    for (int i = 0; i < w->tabs()->count(); ++i)
        if (w->tabs()->tabText(i) == name) return i;
    return -1;
}

// A click on a page in the sidebar, timed until the window shows it.  A
// keyring prompt holds the desktop's pointer while it is up (a real click
// reaches no window then), so the click is handed to the window's own
// event queue, which is what must keep answering.
bool click_page(Dashboard* w, const QString& name) {
    const int index = page_index(w, name);
    if (index < 0) return fail("the sidebar has no " + name.toStdString());
    auto* bar = w->tabs()->tabBar();
    QElapsedTimer t;
    t.start();
    const QPoint at = bar->tabRect(index).center();
    if (QWidget* under = bar->childAt(at))
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(bar, at));
    else
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    if (!wait_for([&] { return w->tabs()->currentIndex() == index; }, 10000))
        return fail("a click on " + name.toStdString() + " in the sidebar did not show it");
    say("the " + name.toLower().toStdString() + " page answered a click in " + std::to_string(t.elapsed()) + " ms");
    return true;
}

bool drive() {
    test::shots::open_folder();
    Dashboard* w = main_window();
    if (!w) return fail("the main window did not come up");
    say("painted at " + std::to_string(g_painted_at));
    put_companion_away(w);
    test::shots::settle(300);
    const int drawn = colours(w->grab().toImage());
    say("the window shows " + std::to_string(drawn) + " colours");
    if (drawn < 8) return fail("the main window is blank");

    // The tray icon docked, and it is drawn (a blank icon has one colour).
    QRect icon;
    wait_for([&] { return !(icon = tray_icon_rect()).isEmpty(); }, 10000);
    if (icon.isEmpty()) return fail("no tray icon docked");
    const QImage grabbed = QGuiApplication::primaryScreen()->grabWindow(0, icon.x(), icon.y(), icon.width(),
                                                                        icon.height()).toImage();
    say("the tray icon shows " + std::to_string(colours(grabbed)) + " colours");
    if (colours(grabbed) < 3) return fail("the tray icon is blank");

    // Settings, then the API key section opened.
    if (!click_page(w, QStringLiteral("Settings"))) return false;
    gs::SettingsPage* page = w->settings_page();
    if (!page) return fail("no Settings page");
    if (!page->open_settings_category(QStringLiteral("account"))) return fail("the account settings did not open");
    auto* section = section_titled(page, QStringLiteral("account"), QString::fromLatin1(gs::kApiKeyTitle));
    if (!section) return fail("no API key section");
    section->setExpanded(true);
    if (!wait_for([&] { return section->is_expanded() && section->isVisible(); }, 10000))
        return fail("the API key section did not open");
    page->settings_scroll->ensureWidgetVisible(section->header(), 0, 0);
    page->settings_scroll->verticalScrollBar()->setValue(section->y());
    auto* note = section->findChild<QLabel*>(QStringLiteral("apiKeyNote"));
    auto* field = section->findChild<QLineEdit*>(QStringLiteral("apiKeyInput"));
    if (!note || !field) return fail("the API key section has no note or no field");
    test::shots::settle(400);
    say("note: " + plain(note->text()).toStdString());

    const std::string key = env("ORVANE_KEYRING_KEY");
    if (!key.empty()) {
        // Nothing asked the keyring to write yet: building the pages wrote
        // nothing, so no prompt of a keyring without a login one is up.
        const QString tree = run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        for (const QString& line : tree.split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("\"gcr-prompter\"")) && !line.contains(QLatin1String(" 10x10+")))
                say("a keyring prompt was up before the key was typed");
        // Into the window's own queue: a prompt up on the desktop takes
        // the keyboard, as it does from a person.
        field->setFocus();
        QTest::keyClicks(field, QString::fromStdString(key));
        QTest::keyClick(field, Qt::Key_Return);
        wait_for([&] { return !plain(note->text()).isEmpty(); }, 2000);
        test::shots::settle(600);
        say("note after the key: " + plain(note->text()).toStdString());
        say(std::string("the saved pill ") +
            (page->settings_toast && !page->settings_toast->isHidden() ? "showed" : "did not show"));
    }
    page->settings_scroll->verticalScrollBar()->setValue(section->y());
    test::shots::settle(300);
    const std::string shot = env("ORVANE_KEYRING_SHOT");
    if (!shot.empty()) test::shots::save_window(w, QString::fromStdString(shot));

    // The window answers while the keyring waits: another page, and back.
    if (!click_page(w, QStringLiteral("Today"))) return false;
    if (!click_page(w, QStringLiteral("Settings"))) return false;
    return test::shots::failures() == 0 || fail("a screenshot could not be written");
}

void poll() {
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    Dashboard* w = main_window();
    if (QThread::currentThread()->loopLevel() >= 1 && w && w->isVisible() && g_painted_at) {
        QTimer::singleShot(300, qApp, [] {
            const bool ok = drive() && driver().failures.empty();
            // Asked to: a request still in flight at the quit (a held
            // thread that outlasts any bound of the way out), as an AI call
            // or an update check on a slow network would be.
            if (ok && !env("ORVANE_KEYRING_IN_FLIGHT").empty())
                workers::start("a request in flight", [] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
            say(ok ? "READY" : "FAILED");
            // Asked to: the tray menu's Quit, once the test has seen READY.
            if (ok && env("ORVANE_KEYRING_QUIT") == "tray")
                QTimer::singleShot(500, qApp, [] {
                    say("quitting from the tray at " + std::to_string(QDateTime::currentMSecsSinceEpoch()));
                    if (!quit_from_tray()) say("FAILED: no tray menu with Quit");
                });
        });
        return;
    }
    if (since.elapsed() > 120000) {
        say("FAILED: the program did not come up");
        return;
    }
    QTimer::singleShot(50, qApp, poll);
}

void arm() {
    qApp->installEventFilter(new FirstPaint);
    QTimer::singleShot(0, qApp, poll);
}

}  // namespace

int main(int argc, char** argv) {
    app::BootOptions options;
    options.shell = test::entry_shell();
    const char* root = std::getenv("ORVANE_KEYRING_E2E_ROOT");
    if (root && *root) {
        driver().name = "keyring";
        driver().root = root;
        qAddPreRoutine(arm);
    }
    return app::program_main(argc, argv, options);
}
