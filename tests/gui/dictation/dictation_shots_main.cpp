// Dictation anywhere's surfaces on a private X display with openbox, written
// to <build>/screenshots/: the pill listening with levels, writing up and
// polishing, its style menu, the hands-free bubble above it, the typing
// card ("Typing…", "Inserted"), the stopped notice in each keep state, the
// no-field card, the dictionary window refusing a trigger and the history
// popup with a long entry collapsed, the key readout mid-hold and the
// dictation button in its three looks.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QThread>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "dictation/speech_worker.h"
#include "gui/anywhere/dictation/dictation_button.h"
#include "gui/anywhere/dictation/dictionary_window.h"
#include "gui/anywhere/dictation/gesture_readout.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "gui/anywhere/dictation/history_popup.h"
#include "gui/anywhere/dictation/typing_pill.h"
#include "gui/toolkit/surfaces/circle_button.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace theme = orvane::gui::theme;
using namespace orvane::gui::dictation;

namespace {

// What the person is working in: a plain editor filling the screen, so the
// floating surfaces are seen over someone else's window.
struct Desk {
    QWidget window;
    Desk() {
        window.setObjectName(QStringLiteral("desk"));
        theme::palettes::set_stylesheet(&window, QStringLiteral("QWidget#desk { background: #F3F4F6; }"
                                                                "QTextEdit { background: #FFFFFF; color: #1F2430; "
                                                                "border: 1px solid #D8DCE3; font-size: 14px; }"));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(40, 40, 40, 40);
        auto* edit = new QTextEdit(&window);
        edit->setPlainText(QStringLiteral("Notes for Thursday\n\nThe draft goes to the team before lunch. "));
        column->addWidget(edit);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        window.setGeometry(area);
        window.show();
    }
};

// The desk around floating windows, with each window drawn over it as it
// paints itself (Xvfb has no compositor, so the screen would show black
// where a window is see-through).
QWidget* g_desk = nullptr;
void save_over_desk(const QRect& r, std::initializer_list<QWidget*> windows, const QString& name, int margin = 16) {
    settle(250);
    const QRect area = r.adjusted(-margin, -margin, margin, margin);
    QPixmap pic = g_desk->grab(area.translated(-g_desk->geometry().topLeft()));
    QPainter p(&pic);
    for (QWidget* w : windows)
        if (w && w->isVisible()) p.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    p.end();
    save_pixmap(pic, name);
}
void save_around(QWidget* w, const QString& name) {
    settle_still(w);
    save_over_desk(w->geometry(), {w}, name);
}

QRect united(QWidget* a, QWidget* b) { return a->geometry().united(b->geometry()); }

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("dictation-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x800x24", "dictation")) return 77;
    QApplication app(argc, argv);
    theme::typography::load_app_fonts();
    app.setFont(theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    theme::palettes::apply(&config);
    theme::stylesheets::compose_app_stylesheet(&config);
    Desk desk;
    g_desk = &desk.window;
    settle(300);

    {
        QPointer<DictationIndicator> pill = new DictationIndicator;
        pill->show_bottom();
        for (int i = 0; i < Waveform::BARS; ++i)
            pill->set_level(std::fabs(std::sin(i * 0.55)) * (0.25 + 0.04 * i));
        save_around(pill, QStringLiteral("dictation-pill-recording"));

        // The style menu, opened upward from its button.
        QMenu* menu = pill->style_menu();
        const QPoint at = pill->style_button()->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height() + 4);
        menu->popup(at);
        settle(300);
        save_over_desk(united(pill, menu), {pill, menu}, QStringLiteral("dictation-pill-style-menu"));
        menu->close();
        settle(150);

        // The one-time bubble above the pill.
        if (HandsFreeBubble* bubble = pill->show_hands_free_bubble(30)) {
            settle_still(bubble);
            save_over_desk(united(pill, bubble), {pill, bubble}, QStringLiteral("dictation-hands-free-bubble"));
        } else {
            std::printf("the hands-free bubble did not show\n");
            ++failures();
        }

        pill->set_transcribing();
        save_around(pill, QStringLiteral("dictation-pill-transcribing"));
        pill->set_polishing();
        save_around(pill, QStringLiteral("dictation-pill-polishing"));
        pill->close();
        settle(150);
    }

    {
        TypingPill typing(QString::fromLatin1(KEPT));
        typing.start();
        if (DictationToast* card = typing.card()) {
            save_around(card, QStringLiteral("dictation-typing"));
            typing.done(QStringLiteral("typed"));
            save_around(card, QStringLiteral("dictation-inserted"));
            card->close();
        } else {
            ++failures();
        }
        settle(150);
    }

    const struct {
        const char* kept;
        const char* name;
    } keeps[] = {{KEPT, "kept"}, {PRIVATE, "private"}, {orvane::gui::dictation::HISTORY_OFF, "off"}, {"", "not-kept"}};
    for (const auto& k : keeps) {
        TypingPill typing(QString::fromUtf8(k.kept), [] {});
        typing.start();
        typing.done(QStringLiteral("stopped"));
        if (QWidget* notice = typing.notice()) {
            save_around(notice, QStringLiteral("dictation-stopped-%1").arg(QString::fromLatin1(k.name)));
            notice->close();
        } else {
            ++failures();
        }
        settle(150);
    }

    {
        QPointer<DictationResult> card = new DictationResult(
            QStringLiteral("Send the draft to the whole team before lunch on Thursday, and ask Sam to check the "
                           "figures"),
            0, QString::fromLatin1(KEPT));
        card->show_bottom();
        save_around(card, QStringLiteral("dictation-no-field"));
        card->close();
        QPointer<DictationResult> private_card =
            new DictationResult(QStringLiteral("my account number is in the other tab"), 0, QString::fromLatin1(PRIVATE));
        private_card->show_bottom();
        save_around(private_card, QStringLiteral("dictation-no-field-private"));
        private_card->close();
    }
    {
        DictationDictionary dictionary(home.path().toStdString() + "/dictation_dictionary.json");
        dictionary.add("my email", "sam.rivers@example.com");
        dictionary.add("Kubernetes", "");
        dictionary.add("sign off", "Best wishes,\nSam Rivers\nHead of Operations");
        dictionary.add("my address", "14 Harbour Lane, Flat 3, Westbridge, a long way from the station");
        auto* window = new DictationDictionaryDialog(dictionary, &desk.window);
        window->setModal(false);
        window->show();
        window->trigger_field()->setText(QStringLiteral("the"));
        window->replacement_field()->setPlainText(QStringLiteral("The Orvane Company"));
        save_around(window, QStringLiteral("dictation-dictionary-warning"));
        window->close();
        delete window;
        settle(150);
    }

    {
        DictationHistory history(home.path().toStdString() + "/dictation_history.json");
        history.add("Remind me to book the dentist for next week, ideally a morning.");
        history.add(
            "So the plan for the launch is this. We send the draft to the whole team before lunch on Thursday, ask "
            "Sam to check the figures in the second table because last quarter's numbers looked off, and then we "
            "hold a short call on Friday morning to agree the wording. After that the page goes to the designers, "
            "who have promised a first layout by Tuesday, and the announcement goes out the week after, once legal "
            "has had a look at the pricing section and the small print.");
        history.add("Thanks, that works for me. See you at three.");
        test::FakeUiPorts ui;
        auto* popup = new DictationHistoryPopup(ui, history);
        popup->show_centered();
        save_around(popup, QStringLiteral("dictation-history-popup"));
        popup->close();
        delete popup;
    }
    {
        bool on = false;
        gui::shortcuts::TapOrHold gesture({[&] { return on; }, [&] { on = true; }, [&] { on = false; },
                                           [&] { on = false; }},
                                          gui::shortcuts::HOLD_THRESHOLD_S, false);
        auto* readout = new DictationGestureReadout(gesture, QStringLiteral("Ctrl+Shift+Space"));
        readout->move(200, 150);
        readout->show();
        gesture.pressed();
        gesture.released(0.21);
        gesture.pressed();
        gesture.released(1.35);
        gesture.pressed();
        settle(550);  // past the threshold: the live line reads a hold
        save_around(readout, QStringLiteral("dictation-key-readout"));
        readout->close();
        delete readout;
        settle(150);
    }

    {
        // The button beside a field, in each of its looks (the worker is
        // one that never records, so the looks come from clicks alone).
        QWidget row;
        row.setObjectName(QStringLiteral("micRow"));
        theme::palettes::set_stylesheet(&row, QStringLiteral("QWidget#micRow { background: %1; }")
                                                  .arg(QLatin1String(theme::PANEL_BG)));
        row.setAttribute(Qt::WA_StyledBackground, true);
        auto* column = new QVBoxLayout(&row);
        column->setContentsMargins(16, 16, 16, 16);
        // A worker that records nothing and waits until the shot is taken.
        class IdleWorker final : public orvane::dictation::SpeechWorker {
        public:
            using SpeechWorker::SpeechWorker;
            ~IdleWorker() override {
                done_ = true;
                wait(3000);
            }

        protected:
            void run() override {
                while (!done_.load()) QThread::msleep(5);
            }

        private:
            std::atomic<bool> done_{false};
        };
        test::FakeUiPorts ui;
        const MicServices idle{[](orvane::dictation::SpeechOptions o) {
                                   return std::shared_ptr<orvane::dictation::SpeechWorker>(new IdleWorker(std::move(o)));
                               },
                               {}};
        for (int look = 0; look < 3; ++look) {
            auto* line = new QHBoxLayout;
            auto* field = new QLineEdit(QStringLiteral("Buy milk"), &row);
            auto* button = new DictationButton(ui, field, &config, idle, &row);
            line->addWidget(field, 1);
            line->addWidget(button);
            column->addLayout(line);
            for (int c = 0; c < look; ++c) button->click();
        }
        row.resize(360, 150);
        row.move(300, 200);
        row.show();
        save_around(&row, QStringLiteral("dictation-button-looks"));
        row.close();
        // The buttons (and their workers) go before the row's end.
        qDeleteAll(row.findChildren<DictationButton*>());
    }
    settle(200);
    return finish("dictation");
}
