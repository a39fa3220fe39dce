// Putting a text into another window over the fake injector and the
// offscreen clipboard: typed on this thread, on the background typist,
// stopped by a window change, pasted when typing is refused, a paste that
// waits for the typist, and the clipboard coming back whole.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#endif

#include "dictation/insert_text.h"
#include "oslayer/fake/fake_injection.h"
#include "oslayer/text_typing.h"

using namespace orvane;
using dictation::insert_text;
using dictation::InsertOptions;

namespace {

// A schedule that keeps the work until the test runs it.
struct Later {
    std::vector<std::pair<int, std::function<void()>>> due;
    std::function<void(int, std::function<void()>)> fn() {
        return [this](int ms, std::function<void()> f) { due.emplace_back(ms, std::move(f)); };
    }
    // Runs the first waiting piece of work; its delay.
    int run_one() {
        auto [ms, f] = std::move(due.front());
        due.erase(due.begin());
        f();
        return ms;
    }
};

class InsertText : public ::testing::Test {
protected:
    void SetUp() override { clipboard()->clear(); }
    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }

    os::fake::FakeKeyInjector keys_;
    Later later_;
    int pastes_ = 0;
    std::vector<QString> done_;

    InsertOptions options() {
        InsertOptions o;
        o.schedule = later_.fn();
        o.paste = [this] { ++pastes_; };
        o.on_done = [this](const QString& outcome) { done_.push_back(outcome); };
        return o;
    }
};

std::string thread_name() {
#ifdef __linux__
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
#else
    return {};
#endif
}

TEST_F(InsertText, ShortTextIsTypedHere) {
    EXPECT_EQ(insert_text(QStringLiteral("ab x cd"), options()), "typed");
    EXPECT_EQ(done_, std::vector<QString>{"typed"});
    EXPECT_EQ(keys_.all_events().size(), 14u);
    EXPECT_EQ(pastes_, 0);
    EXPECT_TRUE(later_.due.empty());
}

TEST_F(InsertText, LongTextGoesToTheTypistAndOnDoneComesFromThere) {
    std::promise<std::pair<QString, std::string>> finished;
    InsertOptions o = options();
    const auto gui = std::this_thread::get_id();
    std::atomic<bool> on_gui{true};
    o.on_done = [&](const QString& outcome) {
        on_gui = std::this_thread::get_id() == gui;
        finished.set_value({outcome, thread_name()});
    };
    EXPECT_EQ(insert_text(QString(401, QLatin1Char('a')), o), "typed");
    auto f = finished.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [outcome, name] = f.get();
    EXPECT_EQ(outcome, "typed");
    EXPECT_FALSE(on_gui);
#ifdef __linux__
    EXPECT_EQ(name, "dictation-type");
#endif
    EXPECT_EQ(keys_.all_events().size(), 802u);
    EXPECT_EQ(pastes_, 0);
    // on_done runs inside the typist's job, which counts as queued until it
    // returns: the next test's text would go to the typist under load.
    for (int i = 0; i < 500 && os::typing_queued(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(os::typing_queued());
}

TEST_F(InsertText, AWindowChangeStopsTypingAndNothingIsPasted) {
    keys_.switch_foreground_after(1, 0x999);
    EXPECT_EQ(insert_text(QString::fromUtf16(u"word ").repeated(70), options()), "typed");
    EXPECT_EQ(done_, std::vector<QString>{"stopped"});
    EXPECT_EQ(keys_.batches().size(), 1u);
    EXPECT_EQ(pastes_, 0);
    EXPECT_TRUE(later_.due.empty());
}

TEST_F(InsertText, RefusedTypingIsPastedAndTheClipboardComesBack) {
    clipboard()->setText(QStringLiteral("the person's own"));
    keys_.refuse_everything(true);
    EXPECT_EQ(insert_text(QStringLiteral("dictated"), options()), "pasted");
    EXPECT_EQ(done_, std::vector<QString>{"pasted"});
    EXPECT_EQ(pastes_, 1);
    EXPECT_EQ(clipboard()->text(), "dictated");
    ASSERT_EQ(later_.due.size(), 1u);
    EXPECT_EQ(later_.run_one(), 450);
    EXPECT_EQ(clipboard()->text(), "the person's own");

    // Untypeable text is pasted straight away; nothing was on the clipboard,
    // so nothing is left there.
    keys_.refuse_everything(false);
    clipboard()->clear();
    done_.clear();
    EXPECT_EQ(insert_text(QStringLiteral("two\nlines"), options()), "pasted");
    EXPECT_EQ(pastes_, 2);
    later_.run_one();
    EXPECT_TRUE(clipboard()->text().isEmpty());
    // Empty text: failed.
    EXPECT_EQ(insert_text(QString(), options()), "failed");
    EXPECT_EQ(done_.back(), "failed");
}

TEST_F(InsertText, APasteWaitsForTheQueuedTypist) {
    std::mutex mu;
    std::condition_variable cv;
    bool go = false;
    os::queue_typing([&] {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return go; });
    });
    ASSERT_TRUE(os::typing_queued());
    EXPECT_EQ(insert_text(QStringLiteral("a\tb"), options()), "pasted");
    EXPECT_EQ(pastes_, 0);
    ASSERT_EQ(later_.due.size(), 1u);
    EXPECT_EQ(later_.run_one(), 100);
    EXPECT_EQ(pastes_, 0);  // still typing
    ASSERT_EQ(later_.due.size(), 1u);
    {
        std::lock_guard lock(mu);
        go = true;
    }
    cv.notify_all();
    for (int i = 0; i < 200 && os::typing_queued(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(later_.run_one(), 100);
    EXPECT_EQ(pastes_, 1);
    EXPECT_EQ(done_, std::vector<QString>{"pasted"});
}

TEST_F(InsertText, ASnapshotBringsBackTextHtmlImageAndUrls) {
    auto* md = new QMimeData;
    md->setText(QStringLiteral("plain"));
    md->setHtml(QStringLiteral("<b>bold</b>"));
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    md->setImageData(image);
    md->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))});
    md->setData(QStringLiteral("application/x-orvane-test"), QByteArray("raw"));
    clipboard()->setMimeData(md);

    const auto snap = dictation::snapshot_clipboard();
    EXPECT_EQ(snap.describe(), "image, 2 file(s), 5 chars of text, html, 1 other format(s)");
    clipboard()->setText(QStringLiteral("borrowed"));
    EXPECT_TRUE(dictation::restore_clipboard(snap, nullptr, QStringLiteral("borrowed")));
    const QMimeData* back = clipboard()->mimeData();
    EXPECT_EQ(back->text(), "plain");
    EXPECT_EQ(back->html(), "<b>bold</b>");
    EXPECT_EQ(qvariant_cast<QImage>(back->imageData()).size(), QSize(4, 3));
    EXPECT_EQ(back->urls().size(), 2);
    EXPECT_EQ(back->data(QStringLiteral("application/x-orvane-test")), QByteArray("raw"));

    // A copy the person made meanwhile stays.
    clipboard()->setText(QStringLiteral("borrowed"));
    clipboard()->setText(QStringLiteral("copied by the person"));
    EXPECT_FALSE(dictation::restore_clipboard(snap, nullptr, QStringLiteral("borrowed")));
    EXPECT_EQ(clipboard()->text(), "copied by the person");

    // Nothing before: the clipboard is cleared, never left holding the text.
    clipboard()->clear();
    const auto empty = dictation::snapshot_clipboard();
    EXPECT_EQ(empty.describe(), "empty");
    clipboard()->setText(QStringLiteral("borrowed"));
    EXPECT_TRUE(dictation::restore_clipboard(empty, nullptr, QStringLiteral("borrowed")));
    EXPECT_TRUE(clipboard()->text().isEmpty());
    EXPECT_FALSE(dictation::restore_clipboard(std::nullopt));
}

TEST_F(InsertText, ACopyWithinTheDelayIsKeptByThePastePath) {
    clipboard()->setText(QStringLiteral("before"));
    keys_.set_can_type(false);
    EXPECT_EQ(insert_text(QStringLiteral("dictated"), options()), "pasted");
    clipboard()->setText(QStringLiteral("copied meanwhile"));
    later_.run_one();
    EXPECT_EQ(clipboard()->text(), "copied meanwhile");
}

}  // namespace
