// In-memory stand-ins for the notes store, the brain dump store and the
// planning service, as agent access sees them, with a GUI hop a test drives.
#pragma once

#include <QDate>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/gui_hop.h"
#include "data/library_seam.h"
#include "planning/planning_access.h"

namespace orvane::test {

class FakeNotes : public NotesLibrary {
public:
    std::string file;  // the path the locked check reads
    std::vector<LibraryNote> notes;
    mutable int reads = 0;
    std::string path() const override { return file; }
    std::vector<LibraryNote> all() const override {
        ++reads;
        std::vector<LibraryNote> out;
        for (const LibraryNote& n : notes)
            if (!n.deleted) out.push_back(n);
        return out;
    }
    std::optional<LibraryNote> get(const std::string& id) const override {
        ++reads;
        for (const LibraryNote& n : notes)
            if (n.id == id) return n;
        return std::nullopt;
    }
};

class FakeBrainDump : public BrainDumpLibrary {
public:
    std::string file;
    std::vector<LibraryCapture> items;
    double clock = 1'700'000'000;
    std::string path() const override { return file; }
    std::vector<LibraryCapture> all(const std::optional<std::string>& status) const override {
        std::vector<LibraryCapture> out;
        for (const LibraryCapture& c : items)
            if (!status || c.status == *status) out.push_back(c);
        return out;
    }
    LibraryCapture add(const std::string& content, const std::string& category) override {
        LibraryCapture c;
        c.id = "bd_" + std::to_string(items.size() + 1);
        c.content = content;
        c.category = category;
        c.created_at = c.updated_at = ++clock;
        items.push_back(c);
        return c;
    }
};

// Answers what a test sets; days are read as the engine would, with its
// two sentences for an end before the start and a span over the limit.
class FakePlanning : public planning::PlanningAccess {
public:
    json brief = json{{"goals", json::array({json{{"id", "g1"}}})}, {"missing", json::array({"hours", "days"})}};
    json proposal_answer = json{{"status", "waiting"}, {"id", "pp_1"}};
    std::optional<json> described;
    std::vector<planning::PlanningClient> proposers;
    json last_changes;

    std::optional<std::string> brief_error;
    json planning_brief() override {
        if (brief_error) throw planning::PlanningError(*brief_error);
        return brief;
    }
    json read_days(const std::string& start, const std::optional<std::string>& end) override {
        const QDate a = QDate::fromString(QString::fromStdString(start), Qt::ISODate);
        const QDate b = end ? QDate::fromString(QString::fromStdString(*end), Qt::ISODate) : a;
        if (!a.isValid() || !b.isValid()) throw planning::PlanningError("That date could not be read.");
        if (b < a) throw planning::PlanningError("The end date comes before the start date.");
        const qint64 n = a.daysTo(b) + 1;
        if (n > planning::MAX_READ_DAYS)
            throw planning::PlanningError("That is " + std::to_string(n) + " days. Orvane reads at most " +
                                          std::to_string(planning::MAX_READ_DAYS) + " at a time.");
        json days = json::array();
        for (qint64 i = 0; i < n; ++i) days.push_back(json{{"date", a.addDays(i).toString(Qt::ISODate).toStdString()}});
        return days;
    }
    json propose(const planning::PlanningClient& client, const json& changes, const std::string&) override {
        proposers.push_back(client);
        last_changes = changes;
        return proposal_answer;
    }
    std::optional<json> describe(const planning::PlanningClient& caller, const std::string&) override {
        describers.push_back(caller);
        return described;
    }
    std::vector<planning::PlanningClient> describers;
};

// A GUI thread of the test's own: calls queue there and run one after the
// other.  `hold()` keeps the thread busy until `release()`, as a modal
// dialog or a long store call would.
class FakeGuiThread {
public:
    FakeGuiThread() : thread_([this] { run(); }) {}
    ~FakeGuiThread() {
        release();
        {
            std::lock_guard lock(mu_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    agent::RunOnGui hop() {
        return [this](const std::function<void()>& call, double wait, const std::shared_ptr<agent::HopTicket>& t) {
            ++hops;
            agent::hop_through([this](std::function<void()> fn) { post(std::move(fn)); })(call, wait_override >= 0 ? wait_override : wait, t);
        };
    }
    void post(std::function<void()> fn) {
        {
            std::lock_guard lock(mu_);
            queue_.push_back(std::move(fn));
        }
        cv_.notify_all();
    }
    void hold() {
        std::lock_guard lock(mu_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mu_);
            held_ = false;
        }
        cv_.notify_all();
    }
    // Waits until every queued call has run (or been dropped).
    void drain() {
        std::unique_lock lock(mu_);
        idle_cv_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    std::atomic<int> hops{0};
    double wait_override = -1;

private:
    void run() {
        std::unique_lock lock(mu_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || (!held_ && !queue_.empty()); });
            if (stop_ && queue_.empty()) return;
            if (held_ || queue_.empty()) continue;
            std::function<void()> fn = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            fn();
            lock.lock();
            busy_ = false;
            idle_cv_.notify_all();
        }
    }
    std::mutex mu_;
    std::condition_variable cv_, idle_cv_;
    std::deque<std::function<void()>> queue_;
    bool held_ = false, stop_ = false, busy_ = false;
    std::thread thread_;
};

}  // namespace orvane::test
