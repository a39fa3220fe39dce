// The floating card on a private X display with openbox, and the shells'
// screenshots.
//
// Without arguments: while another program's window is active, `say` shows
// the card at the bottom centre and that window keeps the focus; with the
// main window active it shows a toast.  With --shots: the card, popup,
// panel, modal and focus ring pictures, written to <build>/screenshots/.
// Exits 77 (skipped) where Xvfb, openbox or xdotool is missing.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/toolkit/controls/bubble_popup.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/surfaces/float_bottom.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/toolkit/surfaces/panel.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/dialog_filters.h"
#include "gui/theme/frameless_chrome.h"
#include "gui/theme/kbd_focus.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace surfaces = orvane::gui::surfaces;
namespace controls = orvane::gui::controls;

namespace {

int g_failed = 0;

void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++g_failed;
}

std::string active_window() {
    const auto out = test::x_tool({test::find_program("xdotool"), "getactivewindow"});
    if (!out) return {};
    std::string s = *out;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

bool settle_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        settle(50);
    }
    return true;
}

int run_checks() {
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Orvane"));
    main.resize(700, 500);
    main.move(40, 40);
    main.show();
    settle(500);

    // Another program's window in front, its field focused.
    auto field = test::Child::spawn({ORVANE_TYPING_FIELD}, true);
    std::string field_id;
    for (int i = 0; field && i < 300 && field_id.empty(); ++i) {
        const auto line = field->read_line(std::chrono::milliseconds(100));
        if (line && line->rfind("ready ", 0) == 0) field_id = line->substr(6);
        settle(1);
    }
    check(!field_id.empty(), "the other program's window is up");
    if (field_id.empty()) return 1;
    test::x_tool({test::find_program("xdotool"), "windowactivate", "--sync", field_id});
    check(settle_until([&] { return active_window() == field_id; }, 5000), "the other window is active");
    check(!surfaces::in_front(&main), "the main window is not in front");

    const surfaces::Said said = surfaces::say(&main, QStringLiteral("Focus block finished. Nice work."));
    check(std::holds_alternative<surfaces::DictationStopped*>(said), "say shows the card");
    auto* card = std::holds_alternative<surfaces::DictationStopped*>(said)
                     ? std::get<surfaces::DictationStopped*>(said)
                     : nullptr;
    settle(800);
    if (card) {
        check(card->isVisible(), "the card is on screen");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect g = card->frameGeometry();
        check(std::abs(g.center().x() - area.center().x()) <= 1, "the card is centred");
        check(g.top() + g.height() == area.top() + area.height() - surfaces::FLOAT_BOTTOM_GAP_PX,
              "the card sits 22 px above the bottom");
        check(QApplication::activeWindow() != card, "the card did not take the focus");
    }
    check(active_window() == field_id, "the other window keeps the focus");
    if (card) card->close();

    // The main window in front: a toast in it.
    test::x_tool({test::find_program("xdotool"), "windowactivate", "--sync", std::to_string(main.winId())});
    main.activateWindow();
    check(settle_until([&] { return surfaces::in_front(&main); }, 5000), "the main window is in front");
    const surfaces::Said toast = surfaces::say(&main, QStringLiteral("Saved."));
    check(std::holds_alternative<surfaces::Toast*>(toast), "say shows a toast in the window in front");
    field.reset();
    std::printf("floating card on X: %d failure(s)\n", g_failed);
    return g_failed == 0 ? 0 : 1;
}

// A window of the program standing in for the desktop behind the shells.
QMainWindow* backdrop() {
    auto* w = new QMainWindow;
    w->setWindowTitle(QStringLiteral("Orvane"));
    w->setGeometry(0, 0, 1280, 800);
    auto* central = new QWidget(w);
    auto* features = new QPushButton(QStringLiteral("Features"), central);
    features->setObjectName(QStringLiteral("_features_btn"));
    features->setGeometry(1280 - 160, 14, 120, 34);
    w->setCentralWidget(central);
    w->show();
    return w;
}

void save_card(surfaces::DictationStopped* card, const QString& name) {
    settle(500);
    save_area(card->frameGeometry().adjusted(-24, -24, 24, 24), name);
    card->close();
    settle(200);
}

// A translucent window as a compositing desktop shows it: its own drawing
// (card, shadow and clear margin) laid over what is behind it.  The private
// X display has no compositor, which would draw the clear margin black.
void save_over_desk(QWidget* top, const QRect& area, const QString& name) {
    settle(600);
    const QPixmap face = top->grab();
    const QPoint at = top->geometry().topLeft();
    top->hide();
    settle(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    {
        QPainter p(&picture);
        p.drawPixmap(at - area.topLeft(), face);
    }
    save_pixmap(picture, name);
}

QLabel* styled_label(const QString& text, const QString& css) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    gui::theme::palettes::set_stylesheet(l, css);
    return l;
}

int run_shots() {
    ConfigManager config(std::string(std::getenv("HOME")) + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);
    gui::theme::frameless_chrome::install();
    gui::theme::install_dialog_interaction_filter();
    QMainWindow* desk = backdrop();
    settle(600);

    save_card(surfaces::show_floating_message(QStringLiteral("Select some text first, then press the rewrite hotkey.")),
              QStringLiteral("card-plain"));
    save_card(surfaces::show_floating_message(QStringLiteral(
                  "Orvane couldn't reach the transcription service, so your words were written up on this computer "
                  "instead.  They may read a little rougher than usual; the dictation history keeps the recording's "
                  "text so you can fix anything that came out wrong.")),
              QStringLiteral("card-wrapped"));
    save_card(surfaces::show_floating_message(QStringLiteral("Reminder set for 3:00 pm: call the dentist."),
                                              {.action_label = QStringLiteral("Undo"), .action_callback = [] {}}),
              QStringLiteral("card-button"));
    auto* stopped = new surfaces::DictationStopped(surfaces::stopped_message(QStringLiteral("kept")));
    stopped->show_bottom();
    save_card(stopped, QStringLiteral("card-dictation-stopped"));

    for (const bool accent : {false, true}) {
        controls::BubblePopup popup(460, nullptr, accent);
        popup.body()->addWidget(styled_label(accent ? QStringLiteral("Quick add") : QStringLiteral("Ask about your screen"),
                                             QStringLiteral("color: #F5F7FA; font-size: 16px; font-weight: 700; "
                                                            "background: transparent;")));
        popup.body()->addWidget(styled_label(
            accent ? QStringLiteral("Type a task, a reminder or a thought. Enter saves it where it belongs.")
                   : QStringLiteral("Drag over the part of the screen you want to ask about, then type your question."),
            QStringLiteral("color: #ACB4C2; font-size: 12px; background: transparent;")));
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(QStringLiteral("Call Sam about the homepage at 4"));
        popup.body()->addWidget(edit);
        popup.show_centered();
        save_over_desk(&popup, popup.frameGeometry(),
                       accent ? QStringLiteral("popup-accent") : QStringLiteral("popup-plain"));
    }

    {
        surfaces::PanelDialog panel(QStringLiteral("Features"),
                                    {.parent = desk, .card_width = 380, .modal = false,
                                     .anchor_attr = QStringLiteral("_features_btn")});
        panel.add_card_qss(surfaces::panel_row_qss() + surfaces::panel_button_qss());
        auto* sub = new QLabel(QStringLiteral("Everything Orvane can do, one click away."));
        sub->setObjectName(QStringLiteral("panelSub"));
        panel.body()->addWidget(sub);
        for (const char* row : {"Brain dump", "Flashcards", "Timers and alarms", "Dictation anywhere"}) {
            auto* r = new QFrame;
            r->setObjectName(QStringLiteral("panelRow"));
            auto* h = new QHBoxLayout(r);
            h->setContentsMargins(12, 9, 12, 9);
            h->addWidget(new QLabel(QString::fromLatin1(row)));
            panel.body()->addWidget(r);
        }
        panel.body()->addWidget(surfaces::divider());
        auto* ghost = new QPushButton(QStringLiteral("Later"));
        ghost->setObjectName(QStringLiteral("panelGhost"));
        auto* primary = new QPushButton(QStringLiteral("Open"));
        primary->setObjectName(QStringLiteral("panelPrimary"));
        panel.footer()->addStretch(1);
        panel.footer()->addWidget(ghost);
        panel.footer()->addWidget(primary);
        panel.show();
        settle(300);
        const QRect g = panel.frameGeometry().united(
            QRect(desk->findChild<QWidget*>(QStringLiteral("_features_btn"))->mapToGlobal(QPoint(0, 0)), QSize(120, 34)));
        save_over_desk(&panel, g.adjusted(-16, -16, 16, 16), QStringLiteral("panel-under-anchor"));
    }

    const auto modal_shot = [&](const QString& name, const QString& title, const QString& body,
                                controls::ModalOptions o) {
        controls::ZuveveModal m(desk, title, body, o);
        m.show();
        settle(300);
        save_over_desk(&m, m.frameGeometry().adjusted(-20, -20, 20, 20), name);
    };
    modal_shot(QStringLiteral("modal-confirm"), QStringLiteral("Export your settings?"),
               QStringLiteral("Orvane writes <b>config.json</b> to the folder you pick.<br>Your API key is never "
                              "included."),
               {.ok_text = QStringLiteral("Export"), .cancel_text = QStringLiteral("Cancel")});
    {
        auto* also = new QCheckBox(QStringLiteral("Also delete my backups"));
        also->setChecked(true);
        modal_shot(QStringLiteral("modal-danger"), QStringLiteral("Delete all activity data?"),
                   QStringLiteral("Every tracked minute, nudge and daily summary goes.  This cannot be undone."),
                   {.ok_text = QStringLiteral("Delete everything"), .cancel_text = QStringLiteral("Keep my data"),
                    .danger = true, .extra_widget = also});
    }
    modal_shot(QStringLiteral("modal-prompt"), QStringLiteral("Name this focus profile"),
               QStringLiteral("A short name you will recognise in the list."),
               {.input_default = QStringLiteral("Deep work"), .input_placeholder = QStringLiteral("Profile name")});

    {
        gui::theme::KeyboardFocusRing::install();
        QWidget form;
        form.setWindowTitle(QStringLiteral("Orvane"));
        form.setObjectName(QStringLiteral("focusForm"));
        gui::theme::palettes::set_stylesheet(&form, QStringLiteral("QWidget#focusForm { background: #0F1115; }"));
        auto* v = new QVBoxLayout(&form);
        v->setContentsMargins(28, 24, 28, 24);
        v->setSpacing(12);
        v->addWidget(styled_label(QStringLiteral("Your name"), QStringLiteral("color: #CFD6E0; font-size: 12px;")));
        auto* name = new QLineEdit(QStringLiteral("Sam"));
        v->addWidget(name);
        v->addWidget(styled_label(QStringLiteral("What is today about?"), QStringLiteral("color: #CFD6E0; font-size: 12px;")));
        auto* intent = new QLineEdit;
        intent->setPlaceholderText(QStringLiteral("Finish the homepage copy"));
        v->addWidget(intent);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new QPushButton(QStringLiteral("Skip")));
        row->addWidget(new QPushButton(QStringLiteral("Start my day")));
        v->addLayout(row);
        form.setMinimumWidth(460);
        form.adjustSize();
        form.move(400, 260);
        form.show();
        form.activateWindow();
        settle(500);
        name->setFocus();
        settle(200);
        QTest::keyClick(name, Qt::Key_Tab);
        settle(500);
        save_window(&form, QStringLiteral("focus-ring"));
    }
    delete desk;
    return finish("shells");
}

}  // namespace

int main(int argc, char** argv) {
    const bool shots = argc > 1 && std::strcmp(argv[1], "--shots") == 0;
    test::PrivateHome home("shells-x11");
    if (!home.valid()) return 2;
    test::XSession session;
    if (shots) {
        if (!start_display(session, "1280x800x24", "shells")) return 77;
    } else {
        if (const std::string why = session.start({.window_manager = true, .screen = "1280x800x24"}); !why.empty()) {
            std::printf("floating card on X skipped: %s\n", why.c_str());
            return 77;
        }
        if (test::find_program("xdotool").empty()) {
            std::printf("floating card on X skipped: xdotool is not installed\n");
            return 77;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    return shots ? run_shots() : run_checks();
}
