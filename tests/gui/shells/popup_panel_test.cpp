// The bubble popup shell and its corner close, and the panel dialog on the
// three-screen display: placement under its button, flipped, clamped and
// centred, its sealed rules, its footer and its close button.
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "gui/toolkit/controls/bubble_popup.h"
#include "gui/toolkit/surfaces/panel.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "shells/shells_fixture.h"

using namespace orvane;
using namespace orvane::test::shells;
using orvane::gui::controls::BubblePopup;
namespace motion = orvane::gui::theme::motion;
namespace palettes = orvane::gui::theme::palettes;
namespace surfaces = orvane::gui::surfaces;

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 3) << "the three-screen offscreen configuration is missing";
        palettes::reset_for_tests();
        motion::set_reduce_motion(true);
    }
    void TearDown() override {
        motion::set_reduce_motion(false);
        palettes::reset_for_tests();
        flush();
    }
    void use_accent(const char* preset) {
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        settings::ui_palette.set(*config, preset);
        palettes::apply(config.get());
    }
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
};

}  // namespace

// ------------------------------------------------------------ bubble popup

TEST_F(ShellTest, PopupWidthBorderAndCornerClose) {
    BubblePopup plain;
    EXPECT_EQ(plain.width(), 500);
    EXPECT_FALSE(plain.card()->styleSheet().contains(QStringLiteral("rgba(176, 108, 240")));

    use_accent("violet");
    BubblePopup accented(460, nullptr, true);
    EXPECT_TRUE(accented.card()->styleSheet().contains(QStringLiteral("rgba(176, 108, 240, 0.40)")));

    // Grows after content is added: the close button stays 8 px in.
    QCursor::setPos(screen_named("middle")->geometry().center());
    for (int i = 0; i < 12; ++i)
        plain.body()->addWidget(new QLabel(QStringLiteral("Line %1 of the popup's content").arg(i)));
    plain.show_centered();
    flush();
    const QRect card = plain.card()->rect();
    const QRect close = plain.close_button()->geometry();
    EXPECT_EQ(close.top(), 8);
    EXPECT_EQ(card.width() - (close.x() + close.width()), 8);
    EXPECT_EQ(close.size(), QSize(22, 22));
    EXPECT_EQ(plain.close_button()->toolTip(), QStringLiteral("Close  (Esc)"));
    // Centred on the screen under the mouse, in place at once under
    // reduced motion.
    const QRect area = screen_named("middle")->availableGeometry();
    EXPECT_LE(std::abs(plain.geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(plain.geometry().center().y() - area.center().y()), 1);
    EXPECT_EQ(plain.windowOpacity(), 1.0);
    plain.body()->addWidget(new QLabel(QStringLiteral("One more")));
    flush();
    EXPECT_EQ(plain.card()->width() - plain.close_button()->geometry().right() - 1, 8);
}

TEST_F(ShellTest, PopupEscapeClosesAnOutsideClickDoesNot) {
    QWidget other;
    other.resize(300, 200);
    other.move(100, 100);
    other.show();
    BubblePopup popup;
    popup.body()->addWidget(new QLineEdit);
    popup.show_centered();
    flush();
    QTest::mouseClick(&other, Qt::LeftButton);
    flush();
    EXPECT_TRUE(popup.isVisible());
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    // Closing hides it: the owner may show it again.
    popup.show_centered();
    EXPECT_TRUE(popup.isVisible());
    popup.close_button()->click();
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(ShellTest, PopupRisesIntoPlaceWithoutReducedMotion) {
    motion::set_reduce_motion(false);
    BubblePopup popup;
    popup.body()->addWidget(new QLabel(QStringLiteral("Quick add")));
    popup.show_centered();
    const QPoint shown_at = popup.pos();
    EXPECT_LT(popup.windowOpacity(), 1.0);
    ASSERT_TRUE(run_until([&] { return popup.windowOpacity() == 1.0 && popup.pos() != shown_at; }, 3000));
    EXPECT_EQ(shown_at.y() - popup.pos().y(), 14);
}

TEST_F(ShellTest, CornerCloseFollowsItsTargetAndClosesTheWindow) {
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.resize(400, 300);
    auto* target = new QWidget(&window);
    target->setGeometry(30, 40, 200, 100);
    QPushButton* close = gui::controls::add_corner_close(&window, {.target = target});
    window.show();
    flush();
    EXPECT_EQ(close->parentWidget(), target);
    EXPECT_EQ(close->geometry(), QRect(200 - 24 - 10, 10, 24, 24));
    target->resize(320, 150);
    flush();
    EXPECT_EQ(close->geometry(), QRect(320 - 24 - 10, 10, 24, 24));
    // Content added later stays under it.
    auto* later = new QLabel(QStringLiteral("later"), target);
    later->show();
    target->resize(321, 150);
    EXPECT_GT(target->children().indexOf(close), target->children().indexOf(later));
    close->click();
    EXPECT_FALSE(window.isVisible());

    QWidget other;
    int called = 0;
    QPushButton* own = gui::controls::add_corner_close(&other, {.on_close = [&] { ++called; }});
    other.resize(100, 100);
    other.show();
    own->click();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(other.isVisible());
}

// ------------------------------------------------------------ panel dialog

namespace {

// A main window with a header button, on one of the three screens.
struct Header {
    QMainWindow window;
    QPushButton* button = nullptr;
    QPushButton* other = nullptr;
    Header(const char* screen, QPoint at, QSize size = {900, 600}) {
        auto* central = new QWidget(&window);
        button = new QPushButton(QStringLiteral("Features"), central);
        button->setObjectName(QStringLiteral("_features_btn"));
        button->setGeometry(size.width() - 140, 10, 120, 32);
        other = new QPushButton(QStringLiteral("Bell"), central);
        other->setObjectName(QStringLiteral("_notif_btn"));
        other->setGeometry(20, 10, 60, 32);
        window.setCentralWidget(central);
        const QRect g = screen_named(screen)->geometry();
        window.setGeometry(QRect(g.topLeft() + at, size));
        window.show();
        flush();
    }
};

}  // namespace

TEST_F(ShellTest, PanelUnderItsButtonRightAlignedSixBelow) {
    Header h("middle", {800, 100});
    surfaces::PanelDialog panel(QStringLiteral("Features"),
                                {.parent = &h.window, .card_width = 360, .anchor_attr = QStringLiteral("_features_btn")});
    panel.body()->addWidget(new QLabel(QStringLiteral("Everything Orvane can do")));
    panel.show();
    flush();
    EXPECT_EQ(panel.width(), 384);
    const QRect card(panel.panel_card()->mapToGlobal(QPoint(0, 0)), panel.panel_card()->size());
    const QRect button(h.button->mapToGlobal(QPoint(0, 0)), h.button->size());
    EXPECT_EQ(card.right(), button.right());
    EXPECT_EQ(card.top(), button.bottom() + 1 + 6);

    // An explicit anchor wins over the named one.
    panel.hide();
    panel.set_anchor(h.other);
    panel.show();
    flush();
    const QRect other(h.other->mapToGlobal(QPoint(0, 0)), h.other->size());
    const QRect card2(panel.panel_card()->mapToGlobal(QPoint(0, 0)), panel.panel_card()->size());
    EXPECT_EQ(card2.top(), other.bottom() + 1 + 6);
    EXPECT_EQ(card2.right(), other.right());
}

TEST_F(ShellTest, PanelFlipsAboveIsClampedOrCentred) {
    const QRect middle = screen_named("middle")->availableGeometry();
    {
        // Too tall below a button near the bottom: above it.
        Header h("middle", {300, middle.height() - 260}, {900, 200});
        surfaces::PanelDialog panel(QString(), {.parent = &h.window, .card_width = 300});
        panel.set_anchor(h.button);
        panel.body()->addSpacing(300);
        panel.show();
        flush();
        const QRect card(panel.panel_card()->mapToGlobal(QPoint(0, 0)), panel.panel_card()->size());
        const QRect button(h.button->mapToGlobal(QPoint(0, 0)), h.button->size());
        EXPECT_EQ(card.bottom() + 1, button.top() - 6);
    }
    {
        // Near the left edge of the left screen and fitting neither below
        // nor above: clamped inside the available area.
        Header h("left", {0, 400}, {200, 200});
        surfaces::PanelDialog panel(QString(), {.parent = &h.window, .card_width = 500});
        panel.set_anchor(h.button);
        panel.body()->addSpacing(700);
        panel.show();
        flush();
        const QRect area = screen_named("left")->availableGeometry();
        EXPECT_TRUE(area.contains(panel.geometry())) << panel.geometry().x() << "," << panel.geometry().y();
    }
    {
        // The parent sits in the tray: its button is not visible, so the
        // panel opens centred on the parent's screen.
        Header h("right", {100, 100});
        h.window.hide();
        surfaces::PanelDialog panel(QString(), {.parent = &h.window, .card_width = 300,
                                                .anchor_attr = QStringLiteral("_features_btn")});
        EXPECT_EQ(panel.anchor(), nullptr);
        panel.show();
        flush();
        const QRect area = screen_named("right")->availableGeometry();
        EXPECT_LE(std::abs(panel.geometry().center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(panel.geometry().center().y() - area.center().y()), 1);
    }
}

namespace {

// A panel whose rows sit inside a scroll area, styled by rules it appends.
class RowsPanel : public surfaces::PanelDialog {
public:
    QFrame* row = nullptr;
    RowsPanel() : PanelDialog(QStringLiteral("Inbox"), {.card_width = 320}) {
        auto* scroll = new QScrollArea(panel_card());
        auto* inner = new QWidget;
        auto* v = new QVBoxLayout(inner);
        row = new QFrame(inner);
        row->setObjectName(QStringLiteral("panelRow"));
        row->setFixedHeight(40);
        v->addWidget(row);
        scroll->setWidget(inner);
        scroll->setWidgetResizable(true);
        body()->addWidget(scroll);
        add_card_qss(QStringLiteral("QFrame#panelRow { background: #ff0000; border: none; }"));
    }
};

}  // namespace

TEST_F(ShellTest, PanelRulesReachRowsInAScrollAreaOnFirstShow) {
    RowsPanel panel;
    panel.show();
    flush();
    EXPECT_TRUE(near_colour(pixel(panel.row, {10, 20}), QColor(255, 0, 0)));
}

TEST_F(ShellTest, PanelFooterCloseButtonAndMenus) {
    surfaces::PanelDialog panel(QStringLiteral("Feedback"), {.card_width = 300});
    EXPECT_FALSE(panel.has_footer());
    QHBoxLayout* footer = panel.footer();
    EXPECT_EQ(panel.footer(), footer);
    EXPECT_EQ(panel.card_layout()->indexOf(footer), panel.card_layout()->count() - 1);
    EXPECT_EQ(panel.title_label()->text(), QStringLiteral("Feedback"));
    EXPECT_EQ(panel.close_btn()->toolTip(), QStringLiteral("Close  (Esc)"));
    EXPECT_EQ(panel.close_btn()->accessibleName(), QStringLiteral("Close"));

    // Enter in the panel never presses its close button.
    auto* edit = new QLineEdit;
    panel.body()->addWidget(edit);
    panel.show();
    panel.activateWindow();
    edit->setFocus();
    flush();
    int rejected = 0;
    QObject::connect(&panel, &QDialog::rejected, [&] { ++rejected; });
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(rejected, 0);
    panel.close_btn()->click();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(rejected, 1);

    QMenu menu;
    EXPECT_EQ(surfaces::style_menu(&menu), &menu);
    EXPECT_EQ(menu.styleSheet(), surfaces::menu_qss());
    EXPECT_TRUE(menu.styleSheet().contains(QStringLiteral("QMenu::item:selected")));
}
