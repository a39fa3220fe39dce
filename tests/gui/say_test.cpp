// Saying something where the person looks: a toast in the window in front
// (or its dialog), else the floating card with the same button.
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <variant>

#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/toast.h"

using namespace orvane::gui::surfaces;

TEST(Say, ToastInFrontCardElsewhereNothingWhenBlank) {
    QMainWindow window;
    window.resize(600, 400);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(say(&window, QStringLiteral("   "))));

    // Hidden (in the tray): the card speaks, with the same button.
    int pressed = 0;
    SayOptions opts;
    opts.action_label = QStringLiteral("Undo");
    opts.action_callback = [&] { ++pressed; };
    Said hidden = say(&window, QStringLiteral("Saved."), opts);
    ASSERT_TRUE(std::holds_alternative<DictationStopped*>(hidden));
    auto* card = std::get<DictationStopped*>(hidden);
    EXPECT_EQ(current(), card);
    ASSERT_TRUE(card->button());
    EXPECT_EQ(card->button()->text(), QStringLiteral("Undo"));
    card->button()->click();
    EXPECT_EQ(pressed, 1);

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
    EXPECT_TRUE(std::holds_alternative<Toast*>(say(&window, QStringLiteral("Saved."))));
    dialog.hide();

    // Minimised: the card again.
    window.showMinimized();
    EXPECT_FALSE(in_front(&window));
    Said minimised = say(&window, QStringLiteral("Reminder: stretch."), {.duration_ms = 4000});
    ASSERT_TRUE(std::holds_alternative<DictationStopped*>(minimised));
    EXPECT_EQ(std::get<DictationStopped*>(minimised)->duration_ms(), 4000);
    std::get<DictationStopped*>(minimised)->close();
}
