// The whole program as it ships, with a reporter inside it for the run that
// plays the friction prompt with xdotool (tests/app/friction_e2e.sh): every
// 200 ms it writes what a script needs of the friction card (whether it
// shows, its frame on screen and the global centre of each reason button)
// to the file named by ORVANE_FRICTION_STATUS.  The reporter only reads;
// the card is shown by the monitor and answered by the script.  Without
// ORVANE_FRICTION_STATUS it is the program as it ships.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/json.h"

namespace {

using namespace orvane;

std::string g_status;

void write_status(const json& doc) {
    const std::string tmp = g_status + ".tmp";
    QFile f(QString::fromStdString(tmp));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const std::string text = doc.dump();
    f.write(text.data(), static_cast<qint64>(text.size()));
    f.close();
    std::rename(tmp.c_str(), g_status.c_str());
}

void tick() {
    json doc{{"card_visible", false}};
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* card = qobject_cast<QDialog*>(w);
        if (!card || card->objectName() != QStringLiteral("frictionDialog") || !card->isVisible()) continue;
        const QRect f = card->frameGeometry();
        doc["card_visible"] = true;
        doc["card"] = json{f.x(), f.y(), f.width(), f.height()};
        json buttons = json::object();
        for (QPushButton* b : card->findChildren<QPushButton*>()) {
            const QPoint c = b->mapToGlobal(b->rect().center());
            const QString key = b->property("reason").toString();
            buttons[(key.isEmpty() ? b->text() : key).toStdString()] = json{c.x(), c.y()};
        }
        doc["buttons"] = buttons;
    }
    write_status(doc);
    QTimer::singleShot(200, qApp, tick);
}

void arm_reporter() { QTimer::singleShot(500, qApp, tick); }

}  // namespace

int main(int argc, char** argv) {
    const char* status = std::getenv("ORVANE_FRICTION_STATUS");
    if (status && *status) {
        g_status = status;
        qAddPreRoutine(arm_reporter);
    }
    app::BootOptions options;
    options.shell = test::entry_shell();
    return app::program_main(argc, argv, options);
}
