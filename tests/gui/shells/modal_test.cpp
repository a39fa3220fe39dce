// The program's modal dialogs: confirm, alert and prompt answered by keys
// and buttons, the danger colour under any accent, the caller's check box
// in the card's look, centring over the parent, and the body's links.
#include <QCheckBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "shells/shells_fixture.h"

using namespace orvane;
using namespace orvane::test::shells;
using namespace orvane::gui::controls;
namespace palettes = orvane::gui::theme::palettes;

namespace {

// Does `act` to the modal once it runs its loop.
void when_shown(std::function<void(ZuveveModal*)> act) {
    QTimer::singleShot(0, [act] {
        run_until([] { return qobject_cast<ZuveveModal*>(QApplication::activeModalWidget()) != nullptr; });
        auto* m = qobject_cast<ZuveveModal*>(QApplication::activeModalWidget());
        ASSERT_TRUE(m);
        act(m);
    });
}

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        palettes::reset_for_tests();
        gui::theme::motion::set_reduce_motion(true);
    }
    void TearDown() override {
        gui::theme::motion::set_reduce_motion(false);
        palettes::reset_for_tests();
    }
    test::TempDir dir;
};

}  // namespace

TEST_F(ModalTest, ConfirmIsTrueOnlyWhenAccepted) {
    struct Case {
        const char* name;
        std::function<void(ZuveveModal*)> act;
        bool want;
    };
    const std::vector<Case> cases{
        {"Escape", [](ZuveveModal* m) { QTest::keyClick(m, Qt::Key_Escape); }, false},
        {"corner close", [](ZuveveModal* m) { m->corner_close()->click(); }, false},
        {"cancel", [](ZuveveModal* m) { m->cancel_button()->click(); }, false},
        {"Enter", [](ZuveveModal* m) { QTest::keyClick(m, Qt::Key_Return); }, true},
        {"OK", [](ZuveveModal* m) { m->ok_button()->click(); }, true},
    };
    for (const Case& c : cases) {
        when_shown(c.act);
        EXPECT_EQ(confirm(nullptr, QStringLiteral("Delete everything?"), QStringLiteral("This cannot be undone."),
                          QStringLiteral("Delete everything"), QStringLiteral("Keep my data"), true),
                  c.want)
            << c.name;
    }
    // A question before something is destroyed takes Enter as Cancel, and
    // its OK still says yes.
    for (const auto& [key_enter, want] : {std::pair{true, false}, std::pair{false, true}}) {
        when_shown([key_enter = key_enter](ZuveveModal* m) {
            EXPECT_TRUE(m->cancel_button()->isDefault());
            EXPECT_FALSE(m->ok_button()->isDefault());
            if (key_enter) QTest::keyClick(m, Qt::Key_Return);
            else m->ok_button()->click();
        });
        EXPECT_EQ(confirm(nullptr, QStringLiteral("Delete everything?"), QStringLiteral("This cannot be undone."),
                          QStringLiteral("Delete everything"), QStringLiteral("Keep my data"), true, true),
                  want)
            << (key_enter ? "Enter" : "OK");
    }
    // An alert has the one button and ends however it is closed.
    when_shown([](ZuveveModal* m) {
        EXPECT_EQ(m->cancel_button(), nullptr);
        EXPECT_EQ(m->ok_button()->text(), QStringLiteral("Got it"));
        QTest::keyClick(m, Qt::Key_Escape);
    });
    alert(nullptr, QStringLiteral("Saved"), QStringLiteral("Your settings were exported."), QStringLiteral("Got it"));
}

TEST_F(ModalTest, PromptTrimsSelectsItsDefaultAndCancelGivesNothing) {
    when_shown([](ZuveveModal* m) {
        ASSERT_TRUE(m->input());
        EXPECT_EQ(m->input()->selectedText(), QStringLiteral("Deep work"));
        EXPECT_EQ(QApplication::focusWidget(), m->input());
        QTest::keyClicks(m->input(), QStringLiteral("  Writing  "));
        QTest::keyClick(m->input(), Qt::Key_Return);
    });
    EXPECT_EQ(prompt(nullptr, QStringLiteral("Rename"), QStringLiteral("A new name"), QStringLiteral("Deep work")),
              std::optional<QString>(QStringLiteral("Writing")));

    for (const bool escape : {false, true}) {
        when_shown([escape](ZuveveModal* m) {
            QTest::keyClicks(m->input(), QStringLiteral("typed"));
            if (escape) QTest::keyClick(m, Qt::Key_Escape);
            else m->cancel_button()->click();
        });
        EXPECT_EQ(prompt(nullptr, QStringLiteral("Rename"), QString()), std::nullopt) << escape;
    }
}

TEST_F(ModalTest, DangerIsRedUnderAnyAccentAndTheNormalFormFollowsIt) {
    ConfigManager config(dir.file("config.json"), default_config());
    settings::ui_palette.set(config, "emerald");
    palettes::apply(&config);
    for (const bool danger : {true, false}) {
        ModalOptions o;
        o.danger = danger;
        auto* box = new QCheckBox(QStringLiteral("Also delete backups"));
        box->setChecked(true);
        o.extra_widget = box;
        ZuveveModal m(nullptr, QStringLiteral("Delete?"), QStringLiteral("Sure?"), o);
        m.show();
        flush();
        const QColor want = danger ? QColor(0xe3, 0x52, 0x5f) : QColor(0x3D, 0xD6, 0x8C);
        QPushButton* ok = m.ok_button();
        // 38 px tall and 100 wide at least, padding and border included:
        // not the 58 px of a minimum measured inside the padding.
        for (QPushButton* b : {ok, m.cancel_button()}) {
            EXPECT_GE(b->width(), 100) << danger;
            EXPECT_GE(b->height(), 38) << danger;
            EXPECT_LE(b->height(), 44) << danger;
        }
        EXPECT_TRUE(near_colour(pixel(ok, {6, ok->height() / 2}), want)) << danger;
        // The caller's check box is drawn with the card's rules: its checked
        // box filled in the accent.
        EXPECT_TRUE(m.card()->isAncestorOf(box));
        bool filled = false;
        const QImage img = box->grab().toImage();
        for (int x = 0; x < 20 && !filled; ++x) filled = near_colour(img.pixelColor(x, img.height() / 2), want, 20);
        EXPECT_TRUE(filled) << danger;
    }
}

TEST_F(ModalTest, CentredOverItsParentWindow) {
    QMainWindow parent;
    const QRect middle = screen_named("middle")->geometry();
    parent.setGeometry(middle.x() + 300, 150, 1000, 700);
    parent.show();
    flush();
    ZuveveModal m(&parent, QStringLiteral("Export"), QStringLiteral("Export your settings?"));
    m.show();
    flush();
    const QRect g = parent.geometry();
    EXPECT_EQ(m.x(), g.x() + (g.width() - m.width()) / 2);
    EXPECT_EQ(m.y(), g.y() + (g.height() - m.height()) / 2);
}

TEST_F(ModalTest, TitlePlainBodyRichLinksThroughOpenLink) {
    const QString name = QStringLiteral("<a href=\"http://evil\">x</a>");
    ZuveveModal m(nullptr, QStringLiteral("<b>Title</b>"),
                  QStringLiteral("Delete <b>") + plain_html(name) + QStringLiteral("</b>?<br>See "
                                                                               "<a href=\"https://orvane.app/help\">help</a>."));
    EXPECT_EQ(m.title_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(m.body_label()->textFormat(), Qt::RichText);
    EXPECT_TRUE(m.body_label()->text().contains(QStringLiteral("&lt;a href=")));
    EXPECT_FALSE(m.body_label()->openExternalLinks());
    // A link in the box goes to the link opener itself, which refuses this
    // one before any browser is asked (an https one would open a real
    // browser, so none is clicked here; the opener's check has its own tests).
    test::LogWatch log;
    emit m.body_label()->linkActivated(QStringLiteral("http://evil"));
    EXPECT_NE(log.line_with("Not opening an address that is not https (http)"), "");
    EXPECT_EQ(plain_html(QStringLiteral("a < b\nc & d")), QStringLiteral("a &lt; b<br>c &amp; d"));
}

// The message dialog: every button closes it and says which was pressed,
// Escape and the corner close press the escape button, Enter the default,
// the details toggle keeps it open, and outside text stays plain.
TEST_F(ModalTest, MessageDialogAnswersWithTheButtonPressed) {
    using Role = MessageDialog::Role;
    struct Case {
        const char* name;
        std::function<void(MessageDialog*)> act;
        const char* clicked;  // the button's text, or empty for none
        int result;
    };
    const std::vector<Case> cases{
        {"Enter presses the default", [](MessageDialog* m) { QTest::keyClick(m, Qt::Key_Return); }, "Keep them",
         QDialog::Rejected},
        {"Escape presses the escape button", [](MessageDialog* m) { QTest::keyClick(m, Qt::Key_Escape); },
         "Keep them", QDialog::Rejected},
        {"the corner close too", [](MessageDialog* m) { m->corner_close()->click(); }, "Keep them",
         QDialog::Rejected},
        {"a destructive button accepts",
         [](MessageDialog* m) {
             // The details open and close without ending the dialog.
             m->details_toggle()->click();
             EXPECT_TRUE(m->isVisible());
             EXPECT_FALSE(m->details()->isHidden());
             m->buttons()[0]->click();
         },
         "Clear them", QDialog::Accepted},
        {"an action closes as a reject", [](MessageDialog* m) { m->buttons()[1]->click(); }, "Copy",
         QDialog::Rejected},
    };
    for (const Case& c : cases) {
        MessageDialog m(nullptr, QStringLiteral("Clear the log?"), QStringLiteral("<b>5</b> tasks & more"));
        m.set_informative_text(QStringLiteral("Tasks <i>waiting</i> go too."));
        m.set_detailed_text(QStringLiteral("line one\n<b>line two</b>"));
        QPushButton* clear = m.add_button(QStringLiteral("Clear them"), Role::Destructive);
        m.add_button(QStringLiteral("Copy"), Role::Action);
        QPushButton* keep = m.add_button(QStringLiteral("Keep them"), Role::Reject);
        m.set_default_button(keep);
        // Actions at the left, the reject button before the destructive one.
        m.adjustSize();
        m.card()->layout()->activate();
        EXPECT_LT(m.buttons()[1]->x(), keep->x());
        EXPECT_LT(keep->x(), clear->x()) << c.name;
        EXPECT_EQ(clear->objectName(), QStringLiteral("danger"));
        QTimer::singleShot(0, &m, [&] {
            run_until([&] { return m.isVisible(); });
            c.act(&m);
        });
        const int result = m.exec();
        EXPECT_EQ(result, c.result) << c.name;
        ASSERT_TRUE(m.clicked_button()) << c.name;
        EXPECT_EQ(m.clicked_button()->text(), QString::fromLatin1(c.clicked)) << c.name;
        // The texts as given, shown as written.
        EXPECT_EQ(m.text(), QStringLiteral("<b>5</b> tasks & more"));
        EXPECT_TRUE(m.body_label()->text().contains(QStringLiteral("&lt;b&gt;5&lt;/b&gt; tasks &amp; more")));
        EXPECT_TRUE(m.informative_label()->text().contains(QStringLiteral("&lt;i&gt;waiting")));
        EXPECT_EQ(m.detailed_text(), QStringLiteral("line one\n<b>line two</b>"));
    }
    // With one button and no escape set, Escape presses that one.
    MessageDialog one(nullptr, QStringLiteral("Done"), QStringLiteral("All clear."));
    one.add_button(QStringLiteral("OK"), Role::Accept);
    QTimer::singleShot(0, &one, [&] {
        run_until([&] { return one.isVisible(); });
        QTest::keyClick(&one, Qt::Key_Escape);
    });
    EXPECT_EQ(one.exec(), QDialog::Accepted);
    EXPECT_EQ(one.escape_button(), one.buttons().front());
}
