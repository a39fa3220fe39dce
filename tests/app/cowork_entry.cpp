// The whole program with a co-working session shown in the floating
// companion, for the runs that play it with xdotool (tests/app/cowork_e2e.sh)
// and for the cost of a session shrunk to the pill (bench/cpu_cost's "pill"
// case).  The driver stands in for the co-working flow: it shows a
// 50-minute session, and on an end request it records the request in the
// status folder, clears the session and shows the window in its mode.
//
// ORVANE_COWORK_ENTRY: "show" (the card with its banner) or "pill" (shrunk
// at once).  ORVANE_COWORK_STATUS: a file the driver rewrites every 200 ms
// with what a script needs (the windows' ids, whether they show, the global
// centres of the shrink and restore buttons) and a file beside it with one
// line per end request.  Without ORVANE_COWORK_ENTRY it is the program as
// it ships.
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/clock.h"
#include "core/json.h"
#include "data/cowork.h"
#include "gui/companion_chat/chat_widget/building_blocks.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"

namespace {

using namespace orvane;
using gui::chat::ChatWidget;

struct Driver {
    std::string mode;
    std::string status;
    QPointer<ChatWidget> chat;
    bool started = false;
};
Driver* driver_ = nullptr;

void write_text(const std::string& path, const std::string& text, bool append) {
    QFile f(QString::fromStdString(path));
    if (!f.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(text.data(), static_cast<qint64>(text.size()));
}

json centre_of(QWidget* w) {
    if (!w || !w->isVisible()) return nullptr;
    const QPoint c = w->mapToGlobal(w->rect().center());
    return json{c.x(), c.y()};
}

json id_of(QWidget* w) { return w ? json(static_cast<unsigned long long>(w->winId())) : json(nullptr); }

void report() {
    if (!driver_->chat || driver_->status.empty()) return;
    ChatWidget* c = driver_->chat;
    gui::chat::CoworkPill* pill = c->cowork_pill();
    const json doc{{"card", id_of(c)},
                   {"card_visible", c->isVisible()},
                   {"active", c->is_cowork_active()},
                   {"shrink", centre_of(c->cowork_shrink_button())},
                   {"pill", id_of(pill)},
                   {"pill_visible", pill && pill->isVisible()},
                   {"restore", pill ? centre_of(pill->restore_button()) : json(nullptr)},
                   {"time", c->cowork_time_label()->text().toStdString()}};
    write_text(driver_->status + ".tmp", doc.dump(), false);
    std::rename((driver_->status + ".tmp").c_str(), driver_->status.c_str());
}

void tick() {
    if (!driver_->chat) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<ChatWidget*>(w)) driver_->chat = c;
    }
    ChatWidget* c = driver_->chat;
    if (c && !driver_->started) {
        driver_->started = true;
        const std::string ends = driver_->status + ".ends";
        QObject::connect(c, &ChatWidget::cowork_end_requested, c, [c, ends](bool completed) {
            write_text(ends, std::string("end completed=") + (completed ? "true" : "false") + "\n", true);
            c->clear_cowork_session();
            c->show_and_raise();
        });
        CoworkSession s;
        s.intent = "Write the quarterly summary";
        s.duration_minutes = 50;
        s.started_at = orvane::now();
        c->set_cowork_session(s);
        c->show_and_raise();
        if (driver_->mode == "pill") c->minimize_to_cowork_pill();
    }
    // Without a status file (the cost run) the driver's work ends here.
    if (driver_->started && driver_->status.empty()) return;
    report();
    QTimer::singleShot(200, qApp, tick);
}

void arm_driver() { QTimer::singleShot(1500, qApp, tick); }

}  // namespace

int main(int argc, char** argv) {
    app::BootOptions options;
    options.shell = test::entry_shell();
    Driver driver;
    const char* mode = std::getenv("ORVANE_COWORK_ENTRY");
    if (mode && *mode) {
        driver.mode = mode;
        const char* status = std::getenv("ORVANE_COWORK_STATUS");
        driver.status = status ? status : "";
        driver_ = &driver;
        qAddPreRoutine(arm_driver);
    }
    return app::program_main(argc, argv, options);
}
