#include "core/store_writer.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#if defined(__unix__)
#include <sys/stat.h>
#endif

#include "core/clock.h"
#include "core/log.h"
#include "core/store_files.h"
#include "core/store_flush.h"
#include "core/text.h"

namespace orvane {

namespace {
constexpr double kWarningGap = 60.0;  // seconds between two failure warnings

// What tells one state of the file from another: its size and change
// times, and where the system has them its device and inode (a file
// replaced by a rename is another file).  Nothing when it cannot be read.
std::optional<StoreWriter::FileStamp> file_stamp(const std::string& path) {
#if defined(__unix__)
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return StoreWriter::FileStamp{static_cast<std::uintmax_t>(st.st_size),
                                  static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                                  static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec,
                                  static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#else
    std::error_code ec;
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    const auto size = std::filesystem::file_size(p, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return StoreWriter::FileStamp{size, static_cast<std::int64_t>(time.time_since_epoch().count()), 0, 0, 0};
#endif
}
}  // namespace

namespace {

// Every live writer, for flush_all_store_writers.  Never destroyed: a
// writer that outlives the statics still finds it.
std::mutex& live_writers_mu() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<StoreWriter*>& live_writers() {
    static auto* v = new std::vector<StoreWriter*>;
    return *v;
}

}  // namespace

void flush_all_store_writers() {
    std::lock_guard lock(live_writers_mu());
    for (StoreWriter* w : live_writers()) w->flush();
}

StoreWriter::StoreWriter(std::string path, Snapshot snapshot) : StoreWriter(std::move(path), std::move(snapshot), Options{}) {}

StoreWriter::StoreWriter(std::string path, Snapshot snapshot, Options options)
    : path_(std::move(path)), snapshot_(std::move(snapshot)), options_(std::move(options)) {
    if (const auto stamp = file_stamp(path_)) file_size_ = stamp->size;
    thread_ = std::thread([this] { run(); });
    std::lock_guard lock(live_writers_mu());
    live_writers().push_back(this);
}

StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(live_writers_mu());
        std::erase(live_writers(), this);
    }
    {
        std::lock_guard lock(mu_);
        stopping_ = true;  // the thread writes what is left, then ends
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

double StoreWriter::background_wait() const {
    const double by_size = options_.background_bytes_per_hour > 0
                               ? static_cast<double>(file_size_) * 3600.0 / options_.background_bytes_per_hour
                               : 0.0;
    return std::max(options_.background_delay, by_size);
}

void StoreWriter::changed(SaveUrgency urgency) {
    const double t = monotonic_now();
    bool sooner = false;
    {
        std::lock_guard lock(mu_);
        const double due = t + (urgency == SaveUrgency::Soon ? options_.soon_delay : background_wait());
        ++changes_;
        if (due < due_) {
            due_ = due;
            sooner = true;
        }
    }
    if (sooner) wake_.notify_one();
}

void StoreWriter::flush() {
    std::unique_lock lock(mu_);
    const std::uint64_t target = changes_;
    if (finished_ >= target) return;
    flush_to_ = std::max(flush_to_, target);
    wake_.notify_one();
    done_.wait(lock, [&] { return finished_ >= target; });
}

std::string StoreWriter::set_aside_unreadable(const std::string& warning) {
    const std::string moved = set_aside_bad(path_);
    if (moved.empty()) {
        {
            std::lock_guard lock(mu_);
            keep_file_ = true;
        }
        log::warning(warning);
    }
    return moved;
}

void StoreWriter::keep_copy_before_next_write() {
    std::lock_guard lock(mu_);
    copy_first_ = true;
}

bool StoreWriter::keeping_file() const {
    std::lock_guard lock(mu_);
    return keep_file_;
}

bool StoreWriter::settled() const {
    std::lock_guard lock(mu_);
    return !writing_ && started_ == changes_;
}

void StoreWriter::wait_idle() {
    std::unique_lock lock(mu_);
    while (writing_ || write_wanted(monotonic_now())) {
        wake_.notify_one();
        done_.wait_for(lock, std::chrono::milliseconds(2));
    }
}

std::uint64_t StoreWriter::writes() const {
    std::lock_guard lock(mu_);
    return writes_;
}

std::uint64_t StoreWriter::unchanged() const {
    std::lock_guard lock(mu_);
    return unchanged_;
}

std::uint64_t StoreWriter::failures() const {
    std::lock_guard lock(mu_);
    return failures_;
}

bool StoreWriter::write_wanted(double t) const {
    if (writing_) return false;
    if (changes_ > started_ && (t >= due_ || flush_to_ > started_ || stopping_)) return true;
    // A failed write is tried again when its time comes, but not at the end:
    // the last try was the one made when stopping began.
    return retry_ && !stopping_ && t >= due_;
}

void StoreWriter::run() {
    std::unique_lock lock(mu_);
    for (;;) {
        const double t = monotonic_now();
        if (write_wanted(t)) {
            const std::uint64_t gen = changes_;
            started_ = gen;
            retry_ = false;
            due_ = kNever;
            if (keep_file_) {
                // The file is kept as it is: the change counts as handled.
                finished_ = gen;
                done_.notify_all();
                continue;
            }
            writing_ = true;
            lock.unlock();
            const Outcome outcome = attempt();
            lock.lock();
            writing_ = false;
            if (last_written_) file_size_ = last_written_->file.size;
            finished_ = gen;
            switch (outcome) {
                case Outcome::Written: ++writes_; break;
                case Outcome::Unchanged:
                    ++writes_;
                    ++unchanged_;
                    break;
                case Outcome::ReadOnly:
                case Outcome::NotKept: keep_file_ = true; break;
                case Outcome::Failed:
                    ++failures_;
                    retry_ = true;
                    due_ = std::min(due_, monotonic_now() + options_.retry_delay);
                    break;
            }
            done_.notify_all();
            continue;
        }
        if (stopping_ && started_ == changes_) break;
        if (due_ == kNever) {
            wake_.wait(lock);
        } else {
            // The clock says how long to sleep in real time: the span itself,
            // or a short look under a clock that a test moves.
            const double span = clock().real_wait(std::max(0.0, due_ - t));
            wake_.wait_for(lock, std::chrono::duration<double>(span));
        }
    }
}

StoreWriter::Outcome StoreWriter::attempt() {
    bool copy_first;
    {
        std::lock_guard lock(mu_);
        copy_first = copy_first_;
    }
    if (copy_first) {
        if (!keep_copy_of(path_).ok) {
            log::warningf(options_.read_only_warning,
                          std::string("the file holds values its load could not read and no copy of it could be kept"));
            return Outcome::NotKept;
        }
        std::lock_guard lock(mu_);
        copy_first_ = false;
    }
    try {
        const std::string text = snapshot_();
        const std::size_t hash = std::hash<std::string>{}(text);
        if (last_written_ && last_written_->hash == hash && last_written_->length == text.size()) {
            const auto stamp = file_stamp(path_);
            if (stamp && *stamp == last_written_->file) return Outcome::Unchanged;
        }
        last_written_.reset();
        if (options_.write) options_.write(path_, text);
        else write_text_atomic(path_, text);
        if (const auto stamp = file_stamp(path_)) last_written_ = Written{hash, text.size(), *stamp};
        return Outcome::Written;
    } catch (const ReadOnlyFile& e) {
        // A person made the file read-only: said once, never tried again.
        log::warningf(options_.read_only_warning, std::string(e.what()));
        return Outcome::ReadOnly;
    } catch (...) {
        // The data stays in memory; the next write takes it all again.
        const double m = monotonic_now();
        if (m - last_warning_ >= kWarningGap) {
            last_warning_ = m;
            log::warningf(options_.failure_warning, exception_text(std::current_exception()));
        }
        return Outcome::Failed;
    }
}

}  // namespace orvane
