// StoreWriter: writes one store's file off the threads that change the store.
//
// A store keeps its content in memory under its own lock.  A change updates
// memory and tells the writer (changed()), which is all the changing thread
// pays.  The writer's own thread later asks the store for a snapshot of its
// whole file (the store takes its lock for that, and only for that), then
// writes it outside every store lock through the store-file layer, so a
// reader of the store never waits on the disk.  Changes that arrive while a
// write is under way are coalesced into the next write.
//
// How soon a change reaches the disk depends on who made it:
//   SaveUrgency::Soon        a change the person made (a day, a task, a rule):
//                            written at once, on disk within a second;
//   SaveUrgency::Background  the program's own bookkeeping (the monitor's
//                            minutes, activity lines, nudge counts): written
//                            within a minute, so a busy tick writes the file
//                            at most once a minute.  A large file waits
//                            longer, so its bookkeeping costs at most
//                            background_bytes_per_hour of writes (a 3 MB
//                            file: every six minutes).
// Any write takes everything changed so far, whatever its urgency.
//
// A write whose text is the one this writer wrote last, to a file nobody
// touched since (same size and modification time), is left out: the disk
// already holds it.  Bookkeeping that changed nothing costs no write.
//
// flush() waits until every change made before the call has been written
// (or its write has failed).  The destructor flushes and ends the thread, so
// a store that owns its writer as a member declares it last (it must go
// before the state its snapshot reads) or stops it first in its destructor.
// A failed write is logged as a warning (at most one a minute), the data
// stays in memory and the writer tries again a minute later, or sooner with
// the next change.
//
// Some files must not be written at all this run, and the writer is where
// that is kept: a file the store could not read and could not move aside
// either (set_aside_unreadable), and a file its owner made read-only.  The
// writer then writes nothing more; changes stay in memory and flush() still
// returns.
//
// Time is read through the program clock (core/clock.h), so tests that move
// a ManualClock move the writer's deadlines too.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace orvane {

enum class SaveUrgency {
    Soon,        // the person's change: written at once
    Background,  // the program's own bookkeeping: written within a minute
};

class StoreWriter {
public:
    // Answers the whole file's text as it should be on disk now.  Called on
    // the writer's thread; takes the store's lock itself.  It must not call
    // back into this writer.
    using Snapshot = std::function<std::string()>;
    // Writes the text to the path; throws on failure.
    using WriteFn = std::function<void(const std::string& path, std::string_view text)>;

    struct Options {
        // Logged on a failed write, with one %s for the failure's kind, at
        // most once a minute.  Names the store, never its content.
        std::string failure_warning = "Saving a store file failed (%s); keeping the data in memory";
        // Seconds from a change to its write, by urgency; and from a failed
        // write to the next try.
        double soon_delay = 0.0;
        double background_delay = 60.0;
        double retry_delay = 60.0;
        // The bytes bookkeeping may write an hour: a file larger than this
        // over sixty waits that much longer after a Background change.
        double background_bytes_per_hour = 30.0 * 1024 * 1024;
        // Logged once when the file turns out to be read-only to its owner,
        // with one %s for the file layer's words; nothing is written after.
        std::string read_only_warning = "A store file is not saved (%s); changes are kept in memory only for this run";
        // The write itself (default: write_text_atomic, which encrypts when
        // the person turned encryption at rest on).  Plain stores pass a
        // call of write_file_atomic.
        WriteFn write;
    };

    StoreWriter(std::string path, Snapshot snapshot);
    StoreWriter(std::string path, Snapshot snapshot, Options options);
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    const std::string& path() const { return path_; }

    // The store changed.  Cheap; never waits on the disk.  Called with or
    // without the store's lock held.
    void changed(SaveUrgency urgency);

    // Waits until every change made before the call is written, or its write
    // failed.  Must not be called from the snapshot.
    void flush();

    // The store could not read its file: moves it aside under a free name
    // (set_aside_bad).  When it cannot be moved, the file is kept as it is:
    // `warning` is logged and nothing is written over it for the rest of the
    // run.  Answers the new name, or empty text when the file stayed.  Called
    // while no write is under way (at load, or in a reload after flush()).
    std::string set_aside_unreadable(const std::string& warning);

    // The store's load left out values it could not keep (a value of the
    // wrong kind, a non-record in a list): before the next write replaces
    // the file, the file as it is on disk is kept as a damaged copy
    // (keep_copy_of), once.  When no copy can be made, nothing is written
    // this run, as for a file that could not be set aside.
    void keep_copy_before_next_write();

    // True once the writer writes nothing more this run (see above).
    bool keeping_file() const;

    // True when every change so far has been handed to a finished write
    // (successful or not), and no write is under way.  A store that reads
    // its own file back (a reload) asks this with its lock held: then the
    // file holds everything it has written.
    bool settled() const;

    // Waits until no write is due at the clock's current reading and none is
    // under way.  For tests and benchmarks that move a ManualClock: after
    // moving it they call this to let the writer catch up.
    void wait_idle();

    // Writes that succeeded (one left out as the file already held its text
    // counts) and writes that failed so far.
    std::uint64_t writes() const;
    // Writes left out because the file already held their text.
    std::uint64_t unchanged() const;
    std::uint64_t failures() const;

    // How the file looked: size, modification and change times, device
    // and inode (zero where the system has none).
    struct FileStamp {
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        std::int64_t changed = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    void run();
    enum class Outcome { Written, Unchanged, Failed, ReadOnly, NotKept };
    bool write_wanted(double t) const;  // with mu_ held
    double background_wait() const;     // with mu_ held
    Outcome attempt();                  // without mu_

    const std::string path_;
    const Snapshot snapshot_;
    const Options options_;

    mutable std::mutex mu_;
    std::condition_variable wake_;  // the writer's thread waits here
    std::condition_variable done_;  // flush() and wait_idle() wait here
    std::uint64_t changes_ = 0;     // generation of the latest change
    std::uint64_t started_ = 0;     // changes covered by the write begun last
    std::uint64_t finished_ = 0;    // changes covered by the write finished last
    std::uint64_t flush_to_ = 0;    // a flush waits for finished_ to reach this
    double due_ = kNever;           // when the next write is due (program clock)
    bool writing_ = false;
    bool retry_ = false;            // the last write failed: try again at due_
    bool stopping_ = false;
    bool keep_file_ = false;        // nothing is written this run
    bool copy_first_ = false;       // the next write keeps the old file first
    std::uintmax_t file_size_ = 0;  // the file's size at the start or last write
    std::uint64_t writes_ = 0;
    std::uint64_t unchanged_ = 0;
    std::uint64_t failures_ = 0;
    double last_warning_ = -kNever;  // writer thread only
    // What this writer wrote last and how the file looked right after:
    // writer thread only.
    struct Written {
        std::size_t hash = 0;
        std::size_t length = 0;
        FileStamp file;
    };
    std::optional<Written> last_written_;

    std::thread thread_;  // last: started once everything above is set up
};

}  // namespace orvane
