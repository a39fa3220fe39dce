// The clipboard history and its watch on the offscreen clipboard: what is
// kept and in which order, what a password manager marks as secret, and the
// switch.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "clipboard_watch.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "data/clipboard_history.h"
#include "fakes/test_util.h"

namespace orvane::app {
namespace {

TEST(ClipboardHistory, KeepsTrimmedTextsNewestFirstWithoutRepeatsUpToItsLimits) {
    ClipboardHistory h;
    h.add("  hello  ");
    h.add(" \t\n ");
    h.add("world");
    h.add("hello");  // a repeat moves to the front
    EXPECT_EQ(h.texts(), (std::vector<std::string>{"hello", "world"}));

    // The length limit counts characters, not bytes.
    ClipboardHistory sized;
    std::string longest;
    for (int i = 0; i < ClipboardHistory::kMaxLen; ++i) longest += "\xc3\xa9";  // é
    sized.add(longest);
    sized.add(longest + "x");
    EXPECT_EQ(sized.count(), 1);

    ClipboardHistory capped;
    for (int i = 0; i <= ClipboardHistory::kCap; ++i) capped.add("copy " + std::to_string(i));
    ASSERT_EQ(capped.count(), ClipboardHistory::kCap);
    EXPECT_EQ(capped.texts().front(), "copy 60");
    EXPECT_EQ(capped.texts().back(), "copy 1");  // the oldest went
}

QMimeData* text_with(const QString& text, const QString& format = {}, const QByteArray& value = {}) {
    auto* data = new QMimeData;
    data->setText(text);
    if (!format.isEmpty()) data->setData(format, value);
    return data;
}

TEST(ClipboardWatch, RecordsEachCopyButNothingMarkedSecret) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    ClipboardHistory history;
    clipboard->setText(QStringLiteral("on the clipboard at start"));
    const auto watch = watch_clipboard(history, config, clipboard);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(history.texts(), (std::vector<std::string>{"on the clipboard at start"}));

    struct Row {
        const char* name;
        QMimeData* data;
        bool kept;
    };
    const QString windows_format =
        QStringLiteral("application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\"");
    const std::vector<Row> rows = {
        {"plain", text_with(QStringLiteral("  a copy ")), true},
        {"password manager hint", text_with(QStringLiteral("hunter2"), QString::fromLatin1(kPasswordHintType), "secret"),
         false},
        {"another hint", text_with(QStringLiteral("shown hint"), QString::fromLatin1(kPasswordHintType), "public"),
         true},
        {"excluded from monitors", text_with(QStringLiteral("s3cret"), windows_format, QByteArray(4, '\0')), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = row.data->text().trimmed();
        clipboard->setMimeData(row.data);  // the clipboard owns it
        EXPECT_EQ(history.texts().front() == text.toStdString(), row.kept);
    }
    EXPECT_EQ(history.texts(),
              (std::vector<std::string>{"shown hint", "a copy", "on the clipboard at start"}));
}

TEST(ClipboardWatch, SwitchedOffWatchesNothing) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    settings::clipboard_history_enabled.set(config, false);
    ClipboardHistory history;
    clipboard->setText(QStringLiteral("before"));
    EXPECT_EQ(watch_clipboard(history, config, clipboard), nullptr);
    clipboard->setText(QStringLiteral("after"));
    EXPECT_EQ(history.count(), 0);
}

}  // namespace
}  // namespace orvane::app

namespace orvane::app {
namespace {

TEST(ClipboardWatch, ACopyMadeOverASensitiveWindowIsNotKept) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    ClipboardHistory history;
    bool sensitive = true;
    clipboard->setText(QStringLiteral("account number"));
    const auto watch = watch_clipboard(history, config, clipboard, [&sensitive] { return sensitive; });
    ASSERT_NE(watch, nullptr);
    clipboard->setText(QStringLiteral("card pin"));
    EXPECT_EQ(history.count(), 0);
    sensitive = false;
    clipboard->setText(QStringLiteral("ordinary words"));
    EXPECT_EQ(history.texts(), (std::vector<std::string>{"ordinary words"}));
}

}  // namespace
}  // namespace orvane::app
