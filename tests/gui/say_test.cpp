// Saying something where the person looks: a toast in the window in front,
// else the desktop capsule.
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <variant>

#include "gui/surfaces/capsule.h"
#include "gui/surfaces/say.h"
#include "gui/surfaces/toast.h"

using namespace orvane::gui::surfaces;

TEST(Say, ToastInFrontCapsuleElsewhereNothingWhenBlank) {
    QMainWindow window;
    window.resize(600, 400);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(say(&window, QStringLiteral("   "))));

    // Hidden: the capsule speaks, with the same button.
    bool pressed = false;
    SayOptions opts;
    opts.action_label = QStringLiteral("Undo");
    opts.action_callback = [&] { pressed = true; };
    Said hidden = say(&window, QStringLiteral("Saved."), opts);
    ASSERT_TRUE(std::holds_alternative<DesktopCapsule*>(hidden));
    auto* capsule = std::get<DesktopCapsule*>(hidden);
    ASSERT_TRUE(capsule->action_button());
    EXPECT_EQ(capsule->action_button()->text(), QStringLiteral("Undo"));
    capsule->dismiss();

    window.show();
    window.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(in_front(&window), 5000);
    Said shown = say(&window, QStringLiteral("Saved."), opts);
    ASSERT_TRUE(std::holds_alternative<Toast*>(shown));
    EXPECT_EQ(std::get<Toast*>(shown)->parentWidget(), &window);

    // A dialog of the window in front still counts as the window.
    QDialog dialog(&window);
    dialog.show();
    dialog.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &dialog, 5000);
    EXPECT_TRUE(in_front(&window));
    window.showMinimized();
    EXPECT_FALSE(in_front(&window));
}
