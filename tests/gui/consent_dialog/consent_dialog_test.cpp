// The one consent dialog: its shape, and that only its accept button gives
// a yes however else it is answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "fakes/ui_ports.h"
#include "gui/preferences/consent_dialog/consent_dialog.h"

using namespace orvane::gui::consent_dialog;

namespace {

ConsentAsk sample_ask(const QString& detail = {}) {
    return {QStringLiteral("Pair this browser?"), QStringLiteral("A browser asks to connect."),
            QStringLiteral("<p>It may <b>read</b> site names.</p>"), QStringLiteral("Allow"),
            QStringLiteral("Not now"), detail};
}

// Ports that really run the dialog modally and the raise on the next turn,
// as the program's own do.
struct RunningPorts : orvane::test::FakeUiPorts {
    void single_shot(int ms, QObject* context, std::function<void()> fn) override {
        QTimer::singleShot(ms, context, std::move(fn));
    }
    int run_dialog(QDialog& dialog) override { return dialog.exec(); }
};

// Waits (polling, up to 10 s) for the consent dialog to run modally, then
// answers it with `answer`.  The raise on the next turn has run by then.
void answer_when_shown(std::function<void(QDialog*)> answer, bool* seen) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer, seen] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const bool ready = d && d->objectName() == QLatin1String(kDialogName) && d->isVisible();
        if (!ready && clock->elapsed() < 10000) return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (!ready) return;
        *seen = true;
        answer(d);
    });
    timer->start(20);
}

void press(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
}

}  // namespace

TEST(ConsentDialog, HasTheSharedShapeWithDeclineAsTheDefault) {
    QWidget window;
    for (const QString& detail : {QString(), QStringLiteral("scopes: read, nudge\nport 8377, 2:41 left")}) {
        QDialog* d = build_consent_dialog(&window, sample_ask(detail));
        EXPECT_EQ(d->objectName(), QStringLiteral("consentDialog"));
        EXPECT_EQ(d->parentWidget(), &window);
        EXPECT_TRUE(d->isModal());
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Pair this browser?"));
        EXPECT_EQ(d->minimumWidth(), 520);
        const QMargins m = d->layout()->contentsMargins();
        EXPECT_EQ(m, QMargins(24, 20, 24, 16));
        EXPECT_EQ(d->layout()->spacing(), 12);

        auto* headline = d->findChild<QLabel*>(QStringLiteral("consentHeadline"));
        auto* body = d->findChild<QLabel*>(QStringLiteral("consentBody"));
        ASSERT_TRUE(headline && body);
        EXPECT_EQ(headline->text(), QStringLiteral("A browser asks to connect."));
        EXPECT_EQ(headline->textFormat(), Qt::PlainText);
        EXPECT_EQ(body->textFormat(), Qt::RichText);
        EXPECT_TRUE(body->wordWrap());
        auto* small = d->findChild<QLabel*>(QStringLiteral("consentDetail"));
        if (detail.isEmpty()) {
            EXPECT_EQ(small, nullptr);
        } else {
            ASSERT_NE(small, nullptr);
            // Small print is shown as written, never read as markup.
            EXPECT_EQ(small->textFormat(), Qt::PlainText);
            EXPECT_EQ(small->text(), detail);
        }

        auto* decline = d->findChild<QPushButton*>(QStringLiteral("consentDecline"));
        auto* accept = d->findChild<QPushButton*>(QStringLiteral("consentAccept"));
        ASSERT_TRUE(decline && accept);
        EXPECT_EQ(decline->text(), QStringLiteral("Not now"));
        EXPECT_EQ(accept->text(), QStringLiteral("Allow"));
        EXPECT_TRUE(decline->isDefault());
        EXPECT_FALSE(accept->isDefault());
        EXPECT_FALSE(accept->autoDefault());
        EXPECT_TRUE(decline->property("secondary").toBool());
        EXPECT_EQ(accept->cursor().shape(), Qt::PointingHandCursor);
        delete d;
    }
}

TEST(ConsentDialog, OnlyTheAcceptButtonGivesYes) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> answer;
        bool want;
    };
    const Case cases[] = {
        {"accept button", [](QDialog* d) { d->findChild<QPushButton*>(kAcceptName)->click(); }, true},
        {"decline button", [](QDialog* d) { d->findChild<QPushButton*>(kDeclineName)->click(); }, false},
        {"Escape", [](QDialog* d) { press(d, Qt::Key_Escape); }, false},
        {"Enter", [](QDialog* d) { press(d, Qt::Key_Return); }, false},
        {"Enter with the accept button focused",
         [](QDialog* d) {
             auto* accept = d->findChild<QPushButton*>(kAcceptName);
             accept->setFocus();
             press(accept, Qt::Key_Return);
             press(accept, Qt::Key_Enter);
             // Still open: Enter pressed the default, which declines.
             if (d->isVisible()) d->reject();
         },
         false},
        {"the window's close", [](QDialog* d) { d->close(); }, false},
        {"accepted from outside the button", [](QDialog* d) { d->accept(); }, false},
    };
    QWidget window;
    window.show();
    for (const Case& c : cases) {
        bool seen = false;
        answer_when_shown(c.answer, &seen);
        RunningPorts ui;
        const bool got = show_consent_dialog(ui, &window, sample_ask());
        EXPECT_TRUE(seen) << c.name;
        EXPECT_EQ(got, c.want) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.findChildren<QDialog*>(QStringLiteral("consentDialog")).isEmpty()) << c.name;
    }
}

TEST(ConsentDialog, TheWindowGoingAwayWhileItWaitsIsANo) {
    auto* window = new QWidget;
    window->show();
    bool seen = false;
    answer_when_shown([window](QDialog*) { delete window; }, &seen);
    RunningPorts ui;
    EXPECT_FALSE(show_consent_dialog(ui, window, sample_ask()));
    EXPECT_TRUE(seen);
}
