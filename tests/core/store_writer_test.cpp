#include "core/store_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/log_capture.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

// A store of one counter: its snapshot is the counter's text, and every
// write is recorded (and may be held back or made to fail).
struct CounterStore {
    std::mutex mu;
    int value = 0;

    std::mutex write_mu;
    std::condition_variable write_cv;
    std::vector<std::string> written;
    std::vector<std::thread::id> writer_threads;
    bool hold = false;      // a write waits until released
    bool holding = false;   // a write is waiting now
    bool fail = false;

    std::string snapshot() {
        std::lock_guard lock(mu);
        return std::to_string(value);
    }
    void write(const std::string&, std::string_view text) {
        std::unique_lock lock(write_mu);
        writer_threads.push_back(std::this_thread::get_id());
        holding = true;
        write_cv.notify_all();
        write_cv.wait(lock, [&] { return !hold; });
        holding = false;
        if (fail) throw std::runtime_error("disk full");
        written.emplace_back(text);
    }
    void change(StoreWriter& w, SaveUrgency u) {
        {
            std::lock_guard lock(mu);
            ++value;
        }
        w.changed(u);
    }
    std::vector<std::string> writes() {
        std::lock_guard lock(write_mu);
        return written;
    }

    StoreWriter::Options options() {
        StoreWriter::Options o;
        o.failure_warning = "Counter store: saving failed (%s)";
        o.write = [this](const std::string& p, std::string_view t) { write(p, t); };
        return o;
    }
};

class StoreWriterTest : public ::testing::Test {
protected:
    StoreWriterTest() : scoped_(clk_) {}
    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    CounterStore store_;
};

TEST_F(StoreWriterTest, PersonChangesGoAtOnceBookkeepingWaitsAMinute) {
    StoreWriter w(dir_.file("c.json"), [this] { return store_.snapshot(); }, store_.options());

    // The program's own changes wait for the minute, however many there are.
    for (int i = 0; i < 30; ++i) {
        store_.change(w, SaveUrgency::Background);
        clk_.advance(1);
        w.wait_idle();
    }
    EXPECT_TRUE(store_.writes().empty());
    clk_.advance(29);
    w.wait_idle();
    EXPECT_TRUE(store_.writes().empty());
    clk_.advance(1);  // a minute after the first of them
    w.wait_idle();
    EXPECT_EQ(store_.writes(), (std::vector<std::string>{"30"}));

    // A change the person makes is written at once and takes everything
    // changed before it along.
    store_.change(w, SaveUrgency::Background);
    store_.change(w, SaveUrgency::Soon);
    w.wait_idle();
    EXPECT_EQ(store_.writes().back(), "32");
    EXPECT_EQ(w.writes(), 2u);
    // Nothing left: no write falls due later.
    clk_.advance(600);
    w.wait_idle();
    EXPECT_EQ(w.writes(), 2u);
}

TEST_F(StoreWriterTest, ChangesDuringAWriteAreCoalescedAndTheCallerNeverWaits) {
    StoreWriter w(dir_.file("c.json"), [this] { return store_.snapshot(); }, store_.options());
    {
        std::unique_lock lock(store_.write_mu);
        store_.hold = true;
    }
    store_.change(w, SaveUrgency::Soon);
    {
        std::unique_lock lock(store_.write_mu);
        store_.write_cv.wait(lock, [&] { return store_.holding; });
    }
    // The write is stuck on the disk; changes still return at once.
    for (int i = 0; i < 100; ++i) store_.change(w, SaveUrgency::Soon);
    {
        std::lock_guard lock(store_.write_mu);
        store_.hold = false;
    }
    store_.write_cv.notify_all();
    w.flush();
    // The stuck write, then one write of everything that came meanwhile.
    EXPECT_EQ(store_.writes(), (std::vector<std::string>{"1", "101"}));
    for (auto id : store_.writer_threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(StoreWriterTest, FlushWritesPendingChangesThroughTheStoreFileLayer) {
    const std::string path = dir_.file("data/c.json");
    {
        StoreWriter w(path, [this] { return store_.snapshot(); });
        store_.change(w, SaveUrgency::Background);
        w.flush();  // no waiting for the minute
        EXPECT_EQ(test::read_bytes(path), "1");
        EXPECT_EQ(w.writes(), 1u);
        w.flush();  // nothing changed since: returns without writing
        EXPECT_EQ(w.writes(), 1u);
        store_.change(w, SaveUrgency::Background);
    }
    // Going away writes what was still waiting.
    EXPECT_EQ(test::read_bytes(path), "2");
}

TEST_F(StoreWriterTest, TheSameTextIsNotWrittenAgainUnlessTheFileChangedMeanwhile) {
    namespace fs = std::filesystem;
    const std::string path = dir_.file("c.json");
    std::string text = "same";
    std::mutex text_mu;
    StoreWriter w(path, [&] {
        std::lock_guard lock(text_mu);
        return text;
    });
    const auto change = [&](const char* to) {
        {
            std::lock_guard lock(text_mu);
            text = to;
        }
        w.changed(SaveUrgency::Soon);
        w.flush();
    };
    change("same");
    ASSERT_EQ(test::read_bytes(path), "same");
    const auto first_time = fs::last_write_time(path);

    // Bookkeeping that changed nothing: the file is left as it is.
    change("same");
    EXPECT_EQ(w.unchanged(), 1u);
    EXPECT_EQ(w.writes(), 2u);
    EXPECT_EQ(fs::last_write_time(path), first_time);

    // Whatever happened to the file since, the text is written again.
    struct Case {
        const char* what;
        std::function<void()> meddle;
    };
    const std::vector<Case> cases{
        {"replaced by another file of the same size",
         [&] {
             test::write_bytes(path + ".other", "othr");
             fs::rename(path + ".other", path);
         }},
        {"written over in place", [&] {
             test::write_bytes(path, "othr");
             fs::last_write_time(path, first_time - std::chrono::hours(2));
         }},
        {"removed", [&] { fs::remove(path); }},
        {"touched with the same bytes", [&] { fs::last_write_time(path, first_time - std::chrono::hours(1)); }},
    };
    for (const Case& c : cases) {
        c.meddle();
        const auto before = w.unchanged();
        change("same");
        EXPECT_EQ(w.unchanged(), before) << c.what;
        EXPECT_EQ(test::read_bytes(path), "same") << c.what;
        EXPECT_NE(fs::last_write_time(path), first_time - std::chrono::hours(1)) << c.what;
    }
    change("new!");
    EXPECT_EQ(test::read_bytes(path), "new!");
    change("same");
    EXPECT_EQ(test::read_bytes(path), "same");
}

TEST_F(StoreWriterTest, ALargeFilesBookkeepingWaitsLongerThePersonsChangeDoesNot) {
    // 1 byte a second of bookkeeping: a 120-byte file waits two minutes.
    StoreWriter::Options o = store_.options();
    o.background_bytes_per_hour = 3600;
    const std::string path = dir_.file("big.json");
    test::write_bytes(path, QByteArray(120, 'x'));  // the file as the store found it
    StoreWriter w(path, [this] { return store_.snapshot(); }, o);
    store_.change(w, SaveUrgency::Background);
    clk_.advance(61);
    w.wait_idle();
    EXPECT_TRUE(store_.writes().empty()) << "a minute is not enough for 120 bytes";
    clk_.advance(60);
    w.wait_idle();
    EXPECT_EQ(store_.writes(), (std::vector<std::string>{"1"}));
    store_.change(w, SaveUrgency::Background);
    store_.change(w, SaveUrgency::Soon);
    w.wait_idle();
    EXPECT_EQ(store_.writes().back(), "3") << "the person's change goes at once, bookkeeping with it";
}

TEST_F(StoreWriterTest, FailedWriteIsLoggedKeptAndTriedAgain) {
    test::LogCapture log;
    store_.fail = true;
    StoreWriter w(dir_.file("c.json"), [this] { return store_.snapshot(); }, store_.options());
    store_.change(w, SaveUrgency::Soon);
    w.flush();  // returns after the failed try
    store_.change(w, SaveUrgency::Soon);
    w.flush();
    EXPECT_EQ(w.failures(), 2u);
    EXPECT_EQ(log.warnings("Counter store: saving failed (disk full)"), 1);  // once a minute

    // The disk recovers: a minute later the data is written without any
    // further change.
    {
        std::lock_guard lock(store_.write_mu);
        store_.fail = false;
    }
    clk_.advance(30);
    w.wait_idle();
    EXPECT_TRUE(store_.writes().empty());
    clk_.advance(30);
    w.wait_idle();
    EXPECT_EQ(store_.writes(), (std::vector<std::string>{"2"}));
    EXPECT_EQ(log.warnings(), 1);
}

// Two files the writer must keep as they are for the rest of the run: one
// made read-only by its owner, and an unreadable one that could not be moved
// aside.  Changes stay in memory, flush() returns, and nothing is retried.
TEST_F(StoreWriterTest, AFileThatMustBeKeptIsNeverWritten) {
    namespace fs = std::filesystem;
    const std::string path = dir_.file("c.json");
    test::write_bytes(path, "kept");
    {
        // Read-only: found out at the first write, said once.
        fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
        test::LogCapture log;
        StoreWriter w(path, [this] { return store_.snapshot(); });
        store_.change(w, SaveUrgency::Soon);
        w.flush();
        store_.change(w, SaveUrgency::Soon);
        w.flush();
        clk_.advance(600);
        w.wait_idle();
        EXPECT_TRUE(w.keeping_file());
        EXPECT_EQ(test::read_bytes(path), "kept");
        EXPECT_EQ(log.warnings("c.json is read-only"), 1);
        EXPECT_EQ(log.warnings(), 1);
        EXPECT_EQ(w.writes() + w.failures(), 0u);
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

    // Unreadable: moved aside when a name is free, and the store writes on.
    {
        StoreWriter w(path, [this] { return store_.snapshot(); });
        EXPECT_EQ(w.set_aside_unreadable("not moved"), path + ".bad");
        store_.change(w, SaveUrgency::Soon);
        w.flush();
        EXPECT_FALSE(w.keeping_file());
        EXPECT_EQ(test::read_bytes(path + ".bad"), "kept");
        EXPECT_EQ(test::read_bytes(path), "3");
    }
    // Every name taken by a folder: the file stays and is never written over.
    test::write_bytes(path, "damaged");
    fs::remove(path + ".bad");
    fs::create_directories(path + ".bad/x");
    for (int i = 1; i <= 100; ++i) fs::create_directories(path + ".bad." + std::to_string(i));
    {
        test::LogCapture log;
        StoreWriter w(path, [this] { return store_.snapshot(); });
        EXPECT_EQ(w.set_aside_unreadable("Counter store: c.json could not be set aside"), "");
        store_.change(w, SaveUrgency::Background);
        w.flush();
        EXPECT_TRUE(w.keeping_file());
        EXPECT_EQ(log.warnings("Counter store: c.json could not be set aside"), 1);
    }
    EXPECT_EQ(test::read_bytes(path), "damaged");
}

TEST_F(StoreWriterTest, AFailingWriteDoesNotHoldUpTheEnd) {
    store_.fail = true;
    auto w = std::make_unique<StoreWriter>(dir_.file("c.json"), [this] { return store_.snapshot(); },
                                           store_.options());
    store_.change(*w, SaveUrgency::Background);
    w.reset();  // one last try, then it ends
    EXPECT_EQ(store_.writer_threads.size(), 1u);
}

}  // namespace
}  // namespace orvane
