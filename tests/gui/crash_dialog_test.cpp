#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include "core/crash_report.h"
#include "gui/window/shell/crash_dialog.h"

using namespace orvane;

namespace {

QPushButton* button_labelled(gui::controls::MessageDialog& box, const QString& label) {
    for (QPushButton* b : box.buttons()) {
        if (b->text() == label) return b;
    }
    return nullptr;
}

// What a rich-text label shows, as text.
QString shown(const QLabel* label) {
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

}  // namespace

TEST(CrashDialog, ShortDetailIsTheLastLineCutTo300CodePoints) {
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside the BMP: two UTF-16 units
    const QString long_line = QString(299, QLatin1Char('a')) + smile + smile + QStringLiteral("tail");
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Stack:\n  #0 f\nstd::runtime_error: boom\n\n  "), QStringLiteral("std::runtime_error: boom")},
        {QStringLiteral("one line only"), QStringLiteral("one line only")},
        {QStringLiteral("a\r\nlast\r\n"), QStringLiteral("last")},
        {QStringLiteral("frames\n") + long_line, QString(299, QLatin1Char('a')) + smile},
        {QString(), QString()},
    };
    for (const auto& [traceback, want] : cases) EXPECT_EQ(gui::crash_short_detail(traceback), want) << traceback.toStdString();
}

TEST(CrashDialog, ShowsTheTextsAndCopiesTheWholeTraceback) {
    const QString tb = QStringLiteral("Stack (most recent call first):\n  #0 f<int>()\nstd::logic_error: <b>bad</b>");
    auto box = gui::make_crash_dialog(tb);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Orvane - something went wrong"));
    EXPECT_EQ(box->text(), QStringLiteral("Orvane hit an unexpected error and may not behave correctly from here.  "
                                          "The details are below; copy them to a bug report so we can fix this in a "
                                          "future release."));
    EXPECT_EQ(box->informative_text(), QStringLiteral("std::logic_error: <b>bad</b>"));
    EXPECT_EQ(box->detailed_text(), tb);
    // The traceback shows as written, its tags as text.
    ASSERT_NE(box->informative_label(), nullptr);
    EXPECT_EQ(shown(box->informative_label()), QStringLiteral("std::logic_error: <b>bad</b>"));
    EXPECT_EQ(box->details()->toPlainText(), tb);

    ASSERT_NE(button_labelled(*box, QStringLiteral("Close")), nullptr);
    EXPECT_EQ(box->default_button(), button_labelled(*box, QStringLiteral("Close")));
    QPushButton* copy = button_labelled(*box, QStringLiteral("Copy details"));
    ASSERT_NE(copy, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), tb);
}

TEST(CrashDialog, AnUncaughtFailureOnTheGuiThreadShowsTheDialog) {
    gui::install_crash_dialog();
    QString seen_title, seen_detail;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<gui::controls::MessageDialog*>(QApplication::activeModalWidget())) {
            seen_title = box->windowTitle();
            seen_detail = box->informative_text();
            button_labelled(*box, QStringLiteral("Close"))->click();
        }
    });
    crash::report_uncaught("MainThread", "std::runtime_error: from a slot", "  #0 somewhere\n");
    EXPECT_EQ(seen_title, QStringLiteral("Orvane - something went wrong"));
    EXPECT_EQ(seen_detail, QStringLiteral("std::runtime_error: from a slot"));
    crash::reset_for_tests();
}
