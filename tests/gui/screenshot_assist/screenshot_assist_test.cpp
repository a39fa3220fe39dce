// The picture sent to the model (read back with Python's base64 module and
// the JPEG's own markers), the question popup, the worker and the review
// dialog, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ai/one_shot_worker.h"
#include "fakes/event_wait.h"
#include "fakes/scripted_capture_engine.h"
#include "gui/anywhere/screenshot_assist/screenshot_assist.h"
#include "gui/anywhere/screenshot_assist/screenshot_review.h"

namespace orvane::gui::screenshot {
namespace {

QPixmap picture(int w, int h) {
    QPixmap p(w, h);
    p.fill(QColor(40, 90, 160));
    QPainter painter(&p);
    painter.fillRect(QRect(0, 0, w / 2, h / 2), QColor(230, 200, 40));
    return p;
}

struct JpegFacts {
    int width = -1;
    int height = -1;
    int first_quant = -1;  // the first luminance quantisation value
    bool ok = false;
};

// Python decodes the text strictly (standard alphabet, `=` fill) and walks
// the JPEG's markers to its frame header.
JpegFacts read_with_python(const QString& b64) {
    static const char* script = R"PY(
import base64, sys
data = base64.b64decode(sys.stdin.read(), validate=True)
assert data[:2] == b'\xff\xd8', 'no SOI'
i, q, size = 2, None, None
while i < len(data):
    assert data[i] == 0xFF
    m = data[i + 1]
    n = int.from_bytes(data[i + 2:i + 4], 'big')
    seg = data[i + 4:i + 2 + n]
    if m == 0xDB and q is None:
        q = seg[1]
    if m in (0xC0, 0xC1, 0xC2):
        size = (int.from_bytes(seg[3:5], 'big'), int.from_bytes(seg[1:3], 'big'))
        break
    i += 2 + n
print(size[0], size[1], q)
)PY";
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    if (!py.waitForStarted(5000)) return {};
    py.write(b64.toLatin1());
    py.closeWriteChannel();
    if (!py.waitForFinished(10000) || py.exitCode() != 0) {
        ADD_FAILURE() << py.readAllStandardError().toStdString();
        return {};
    }
    const QStringList parts = QString::fromLatin1(py.readAllStandardOutput()).split(QLatin1Char(' '));
    if (parts.size() != 3) return {};
    return {parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt(), true};
}

TEST(PixmapToJpeg, LongerSideCappedAtSixteenHundredAtQualityEighty) {
    struct Case {
        QSize in, out;
    };
    for (const Case& c : {Case{{3200, 1000}, {1600, 500}}, Case{{1600, 900}, {1600, 900}}, Case{{900, 2400}, {600, 1600}},
                          Case{{17, 9}, {17, 9}}}) {
        const QString b64 = pixmap_to_jpeg_b64(picture(c.in.width(), c.in.height()));
        ASSERT_FALSE(b64.isEmpty());
        const JpegFacts f = read_with_python(b64);
        ASSERT_TRUE(f.ok) << c.in.width() << "x" << c.in.height();
        EXPECT_EQ(QSize(f.width, f.height), c.out) << c.in.width() << "x" << c.in.height();
        // The standard luminance table's first value (16) scaled for
        // quality 80 is 6; the default quality would give 8.
        EXPECT_EQ(f.first_quant, 6);
    }
    EXPECT_TRUE(pixmap_to_jpeg_b64(QPixmap()).isEmpty());
    EXPECT_TRUE(pixmap_to_jpeg_b64(QPixmap(0, 10)).isEmpty());
}

TEST(ScreenshotAsk, EnterInTheEmptyFieldAsksWithAnEmptyQuestion) {
    ScreenshotAskPopup popup(picture(800, 400));
    QSignalSpy asked(&popup, &ScreenshotAskPopup::asked);
    QSignalSpy cancelled(&popup, &ScreenshotAskPopup::cancelled);
    popup.show_centered();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), popup.question_field());
    QTest::keyClick(popup.question_field(), Qt::Key_Return);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), QString());
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_FALSE(popup.isVisible());
    // The thumbnail fits in 424 by 240.
    const QPixmap thumb = popup.thumbnail()->pixmap();
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.deviceIndependentSize().toSize(), QSize(424, 212));
}

TEST(ScreenshotAsk, TheButtonAsksTrimmedEscapeCancelsCornerCloseIsSilent) {
    ScreenshotAskPopup popup(picture(200, 200));
    QSignalSpy asked(&popup, &ScreenshotAskPopup::asked);
    QSignalSpy cancelled(&popup, &ScreenshotAskPopup::cancelled);
    popup.show_centered();
    popup.question_field()->setText(QStringLiteral("  why is this red?  "));
    popup.ask_button()->click();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("why is this red?"));

    popup.show_centered();
    QTest::keyClick(popup.question_field(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(popup.isVisible());
    popup.show_centered();
    popup.cancel_button()->click();
    EXPECT_EQ(cancelled.count(), 2);
    popup.show_centered();
    popup.close_button()->click();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(cancelled.count(), 2);
    EXPECT_EQ(asked.count(), 1);
}

TEST(ScreenshotWorkerTest, EmitsOnceTheAnswerOrEmptyForAnyFailure) {
    auto engine = std::make_shared<test::ScriptedCaptureEngine>();
    engine->answer("screenshot", "It is a chart of sales.");
    engine->fail("screenshot", "timeout");
    engine->empty("screenshot");
    const QString image = pixmap_to_jpeg_b64(picture(64, 64));
    for (const QString& want : {QStringLiteral("It is a chart of sales."), QString(), QString()}) {
        auto* w = new ScreenshotWorker(engine, image, QStringLiteral("what is this?"));
        QSignalSpy done(w, &ScreenshotWorker::done);
        QPointer<QThread> alive(w);
        ai::live_workers().start(w);
        QElapsedTimer t;
        t.start();
        while (alive && t.elapsed() < 5000) {
            orvane::test::run_events_once();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_FALSE(alive);
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).toString(), want);
    }
    const auto calls = engine->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].texts, (std::vector<std::string>{image.toStdString(), "what is this?"}));
}

// Runs the dialog and does `act` once it is showing; answers its choice.
template <class Act>
ReviewChoice run_review(const QString& b64, Act act) {
    ScreenshotReviewDialog dialog(b64);
    QTimer::singleShot(0, &dialog, [&] { act(dialog); });
    dialog.exec();
    return dialog.choice();
}

TEST(ScreenshotReview, EscapeAndCloseSkipEnterApprovesDontAskDisables) {
    const QString b64 = pixmap_to_jpeg_b64(picture(1200, 800));
    EXPECT_EQ(run_review(b64, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }), ReviewChoice::SKIP);
    EXPECT_EQ(run_review(b64, [](QDialog& d) { d.close(); }), ReviewChoice::SKIP);
    EXPECT_EQ(run_review(b64, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }), ReviewChoice::APPROVE);
    EXPECT_EQ(run_review(b64, [](ScreenshotReviewDialog& d) { d.skip_button()->click(); }), ReviewChoice::SKIP);
    EXPECT_EQ(run_review(b64, [](ScreenshotReviewDialog& d) { d.disable_button()->click(); }), ReviewChoice::DISABLE);
    EXPECT_EQ(static_cast<int>(ReviewChoice::APPROVE), 1);
    EXPECT_EQ(static_cast<int>(ReviewChoice::SKIP), 2);
    EXPECT_EQ(static_cast<int>(ReviewChoice::DISABLE), 3);

    ScreenshotReviewDialog dialog(b64);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Send screenshot to AI?"));
    const QPixmap shown = dialog.preview()->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(420, 280));
}

TEST(ScreenshotReview, TextThatIsNotBase64ShowsPreviewUnavailableAndEveryChoiceWorks) {
    const QString bad = QStringLiteral("this is *not* base64!");
    {
        ScreenshotReviewDialog d(bad);
        EXPECT_EQ(d.preview()->text(), QStringLiteral("(preview unavailable)"));
        EXPECT_TRUE(d.preview()->pixmap().isNull());
    }
    EXPECT_EQ(run_review(bad, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }), ReviewChoice::APPROVE);
    EXPECT_EQ(run_review(bad, [](ScreenshotReviewDialog& d) { d.disable_button()->click(); }), ReviewChoice::DISABLE);
    EXPECT_EQ(run_review(bad, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }), ReviewChoice::SKIP);
    // Base64 of bytes that are no JPEG: no picture and no message.
    ScreenshotReviewDialog plain(QString::fromLatin1(QByteArray("hello, not a picture").toBase64()));
    EXPECT_TRUE(plain.preview()->text().isEmpty());
    EXPECT_TRUE(plain.preview()->pixmap().isNull());
}

TEST(ScreenshotReview, ThePurposeIsBoldAndEscaped) {
    ScreenshotReviewDialog d(QString(), QStringLiteral("Chat <i>message</i>"));
    auto* line = d.findChild<QLabel*>(QStringLiteral("shot_review_purpose"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Purpose: <b>Chat &lt;i&gt;message&lt;/i&gt;</b>.")))
        << line->text().toStdString();
}

}  // namespace
}  // namespace orvane::gui::screenshot
