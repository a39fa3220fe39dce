// The long runs over every store (label long): each store's own file with
// one bit flipped at every key and value in turn, and a store process killed
// in the middle of its writes again and again.  After a flip, one ordinary change
// either keeps the file as it was in a damaged copy or keeps every value of
// it that the same change keeps of the file without the flip, and the value
// the flip made.  After a kill, the next start reads the file whole (no
// copy of damage) and finds every write the killed process had finished.
//
// ORVANE_STORE_FLIPS sets the flips at each place of a file (2 when unset).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDate>
#include <QDateTime>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>

#include "core/clock.h"
#include "core/store_files.h"
#include "fakes/kept_values.h"
#include "fakes/test_util.h"
#include "stores/every_store.h"

extern char** environ;

namespace orvane::test {
namespace {

// Every key and every text and number of a document, with how often each is
// there ("k:" keys, "v:" values as they dump).
using Atoms = std::map<std::string, int>;

void collect(const json& v, Atoms& out) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            ++out["k:" + it.key()];
            collect(it.value(), out);
        }
    } else if (v.is_array()) {
        for (const json& x : v) collect(x, out);
    } else if (v.is_string() || v.is_number()) {
        ++out["v:" + dump(v, -1, false)];
    }
}

Atoms atoms_of(const json& v) {
    Atoms out;
    collect(v, out);
    return out;
}

bool has(const Atoms& a, const std::string& atom) { return a.count(atom) > 0; }

// A time or a date the flip moved back: the record may leave the store's
// window of days kept (or of a claim's freshness), which is no loss.
bool moved_back(const std::string& gone, const std::string& made) {
    const auto epoch = [](const std::string& atom) -> std::optional<double> {
        const json v = parse_or_discarded(atom.substr(2));
        if (!v.is_number()) return std::nullopt;
        const double d = v.get<double>();
        return d > 1e8 && d < 1e10 ? std::optional(d) : std::nullopt;
    };
    const auto date = [](const std::string& atom) {
        std::string text = atom.substr(2);
        if (text.size() >= 2 && text.front() == '"') text = text.substr(1, text.size() - 2);
        return QDate::fromString(QString::fromStdString(text.substr(0, 10)), Qt::ISODate);
    };
    if (const auto a = epoch(gone), b = epoch(made); a && b) return *b < *a;
    const QDate a = date(gone), b = date(made);
    return a.isValid() && b.isValid() && b < a;
}

// Where a flipped file differs from the good one: one value at `at`, or
// one key of the mapping at `at`.
struct Difference {
    json::json_pointer at;
    bool key = false;
    std::string old_key, new_key;
};

std::optional<Difference> difference(const json& g, const json& d,
                                     const json::json_pointer& at = json::json_pointer()) {
    if (g == d) return std::nullopt;
    if (g.type() != d.type() || !g.is_structured()) return Difference{at};
    if (g.is_object()) {
        std::vector<std::string> only_g, only_d;
        for (auto it = g.begin(); it != g.end(); ++it)
            if (!d.contains(it.key())) only_g.push_back(it.key());
        for (auto it = d.begin(); it != d.end(); ++it)
            if (!g.contains(it.key())) only_d.push_back(it.key());
        if (only_g.size() == 1 && only_d.size() == 1) return Difference{at, true, only_g[0], only_d[0]};
        if (!only_g.empty() || !only_d.empty()) return Difference{at};
        for (auto it = g.begin(); it != g.end(); ++it)
            if (it.value() != d[it.key()]) return difference(it.value(), d[it.key()], at / it.key());
        return std::nullopt;
    }
    if (g.size() != d.size()) return Difference{at};
    for (std::size_t i = 0; i < g.size(); ++i)
        if (g[i] != d[i]) return difference(g[i], d[i], at / i);
    return std::nullopt;
}

const json* at_pointer(const json& doc, const json::json_pointer& p) { return doc.contains(p) ? &doc[p] : nullptr; }

struct Flip {
    std::size_t at;
    int bit;
};

// The flips of `bytes` to try: of those that still parse, the first few
// at each place of the document (each key and each value, so every field of
// every record is flipped whatever its words), and one in ten of those that
// do not parse.
std::vector<Flip> flips_of(const std::string& bytes, std::size_t per_place) {
    const json good = json::parse(bytes);
    std::map<std::string, std::size_t> at_place;
    std::vector<Flip> out;
    std::size_t broken = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (int b = 0; b < 8; ++b) {
            std::string d = bytes;
            d[i] = static_cast<char>(d[i] ^ (1 << b));
            const json damaged = parse_or_discarded(d);
            if (damaged.is_discarded()) {
                if (broken++ % 10 == 0) out.push_back({i, b});
                continue;
            }
            const std::optional<Difference> diff = difference(good, damaged);
            if (!diff) continue;
            const std::string place = diff->at.to_string() + (diff->key ? " key " + diff->old_key : "");
            if (at_place[place]++ < per_place) out.push_back({i, b});
        }
    return out;
}

std::size_t flips_per_place() {
    const char* v = std::getenv("ORVANE_STORE_FLIPS");
    return v && std::atoi(v) > 0 ? static_cast<std::size_t>(std::atoi(v)) : 2;
}

class StoreDamage : public ::testing::TestWithParam<StoreCase> {
protected:
    StoreDamage() : scoped_(clock_) { clock_.set_local(QDateTime(QDate(2025, 1, 8), QTime(9, 0))); }
    ManualClock clock_;
    ScopedClock scoped_;
    TempDir dir_;
};

TEST_P(StoreDamage, AFlippedBitLosesNothingWithoutACopy) {
    const StoreCase& c = GetParam();
    const std::string path = dir_.file(c.file);
    c.fill(path);
    const std::string good = bytes_of_file(path);
    const Atoms before = atoms_of(json::parse(good));
    // Each change a second after the last, so what it stamps differs from
    // what the file held.
    clock_.advance(1.0);
    c.change(path);
    const json changed = json::parse(bytes_of_file(path));
    const json good_doc = json::parse(good);
    const Atoms after = atoms_of(changed);
    ASSERT_TRUE(damaged_copies(path).empty());
    // What an ordinary change keeps of the file: of each atom, how many it
    // takes away (a count it moved on, a stamp it renewed).
    Atoms kept, taken;
    for (const auto& [atom, n] : before)
        if (has(after, atom)) {
            kept[atom] = n;
            taken[atom] = std::max(0, n - after.at(atom));
        }

    int tried = 0, copied = 0;
    for (const Flip& f : flips_of(good, flips_per_place())) {
        std::string bytes = good;
        bytes[f.at] = static_cast<char>(bytes[f.at] ^ (1 << f.bit));
        remove_copies(path);
        write_bytes(path, QByteArray::fromStdString(bytes));
        clock_.advance(1.0);
        c.change(path);
        ++tried;
        const std::size_t from = f.at < 40 ? 0 : f.at - 40;
        std::string context = bytes.substr(from, 60);
        std::replace(context.begin(), context.end(), '\n', ' ');
        const std::string where =
            "byte " + std::to_string(f.at) + " bit " + std::to_string(f.bit) + " (..." + context + "...)";
        bool in_copy = false;
        for (const std::string& copy : damaged_copies(path)) in_copy = in_copy || bytes_of_file(copy) == bytes;
        if (in_copy) {
            ++copied;
            continue;
        }
        const json damaged = parse_or_discarded(bytes);
        if (damaged.is_discarded()) {
            ADD_FAILURE() << where << ": a file that is no JSON was written over without a copy";
            continue;
        }
        const Atoms flipped = atoms_of(damaged);
        // The atoms the flip took away and made.
        std::vector<std::string> gone, made;
        for (const auto& [atom, n] : before)
            if (flipped.count(atom) == 0 || flipped.at(atom) < n) gone.push_back(atom);
        for (const auto& [atom, n] : flipped)
            if (before.count(atom) == 0 || before.at(atom) < n) made.push_back(atom);
        if (gone.size() == 1 && made.size() == 1 && moved_back(gone[0], made[0])) continue;
        const json now = parse_or_discarded(bytes_of_file(path));
        ASSERT_FALSE(now.is_discarded()) << where << ": the store wrote a file that is no JSON";
        const Atoms saved = atoms_of(now);
        // A value the flip made where the change writes anew (a count it
        // moves on) is the change's to replace.
        const std::optional<Difference> diff = difference(good_doc, damaged);
        std::string replaced;
        if (diff && !diff->key)
            if (const json* was = at_pointer(changed, diff->at); !was || *was != good_doc[diff->at])
                replaced = "v:" + dump(damaged[diff->at], -1, false);
        for (const auto& [atom, n] : kept) {
            const int want = (flipped.count(atom) ? flipped.at(atom) : 0) - taken.at(atom) - (atom == replaced ? 1 : 0);
            if (want > 0 && (saved.count(atom) ? saved.at(atom) : 0) < want)
                ADD_FAILURE() << where << ": " << atom << " was lost without a copy (the flip made "
                              << (made.empty() ? std::string("nothing") : made.front()) << ")";
        }
        // What the flip made stands where the change keeps what was there.
        if (!diff) continue;
        if (diff->key) {
            const json* was = at_pointer(changed, diff->at / diff->old_key);
            if (was && *was == good_doc[diff->at / diff->old_key]) {
                const json* now_there = at_pointer(now, diff->at / diff->new_key);
                if ((!now_there || *now_there != damaged[diff->at / diff->new_key]) &&
                    !has(saved, "k:" + diff->new_key))
                    ADD_FAILURE() << where << ": the member " << diff->new_key << " at " << diff->at.to_string()
                                  << " was lost without a copy";
            }
        } else if (const json* was = at_pointer(changed, diff->at); was && *was == good_doc[diff->at]) {
            // At its place, or elsewhere when the records were put in another order.
            const json* now_there = at_pointer(now, diff->at);
            if ((!now_there || *now_there != damaged[diff->at]) &&
                !has(saved, "v:" + dump(damaged[diff->at], -1, false)))
                ADD_FAILURE() << where << ": " << dump(damaged[diff->at], -1, false) << " at " << diff->at.to_string()
                              << " was lost without a copy";
        }
    }
    std::printf("%s: %d flips, %d kept in a copy\n", c.file, tried, copied);
    remove_copies(path);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreDamage, ::testing::ValuesIn(stores_keeping_values()), param_name);

// ----------------------------------------------------------------- killed

// The child: adds marked records to one store, each through a start of its
// own, and says each mark once it is written, until it is killed.
TEST(StoreKill, Child) {
    const char* file = std::getenv("ORVANE_STORE_KILL_FILE");
    const char* path = std::getenv("ORVANE_STORE_KILL_PATH");
    const char* round = std::getenv("ORVANE_STORE_KILL_ROUND");
    if (!file || !path || !round) GTEST_SKIP() << "run by StoreKill.ConfirmedWritesOutliveAKill";
    ManualClock clock;
    ScopedClock scoped(clock);
    // Each round's writes later than the round's before, all before the
    // parent's noon.
    clock.set_local(QDateTime(QDate(2025, 1, 8), QTime(9, 0)).addSecs(600LL * std::atoi(round)));
    const auto& list = every_store();
    const auto c =
        std::find_if(list.begin(), list.end(), [&](const StoreCase& s) { return s.file == std::string(file); });
    ASSERT_NE(c, list.end());
    for (int i = 0;; ++i) {
        const std::string mark = "kill" + std::string(round) + "x" + std::to_string(i);
        clock.advance(1.0);
        c->add(path, mark);
        std::printf("ok %s\n", mark.c_str());
        std::fflush(stdout);
    }
}

struct Killed {
    std::vector<std::string> confirmed;
    bool killed = false;
};

// Starts the child on the store, lets it write for `ms`, kills it.
Killed run_and_kill(const StoreCase& c, const std::string& path, int round, int ms) {
    Killed out;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return out;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string("ORVANE_STORE_KILL_FILE=") + c.file);
    env.push_back("ORVANE_STORE_KILL_PATH=" + path);
    env.push_back("ORVANE_STORE_KILL_ROUND=" + std::to_string(round));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=StoreKill.Child";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return out;
    }
    std::string seen;
    const auto read_some = [&](int timeout_ms) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(n));
        return true;
    };
    // The first write marks the start; the kill comes `ms` after it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seen.find('\n') == std::string::npos && std::chrono::steady_clock::now() < give_up) read_some(100);
    const auto kill_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < kill_at) read_some(1);
    out.killed = ::kill(pid, SIGKILL) == 0;
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (read_some(0)) {
    }
    ::close(pipe_fds[0]);
    std::size_t start = 0;
    for (std::size_t end; (end = seen.find('\n', start)) != std::string::npos; start = end + 1)
        if (seen.compare(start, 3, "ok ") == 0) out.confirmed.push_back(seen.substr(start + 3, end - start - 3));
    return out;
}

class StoreKillRun : public ::testing::TestWithParam<StoreCase> {
protected:
    StoreKillRun() : scoped_(clock_) { clock_.set_local(QDateTime(QDate(2025, 1, 8), QTime(12, 0))); }
    ManualClock clock_;
    ScopedClock scoped_;
    TempDir dir_;
};

TEST_P(StoreKillRun, ConfirmedWritesOutliveAKill) {
    const StoreCase& c = GetParam();
    const std::string path = dir_.file(c.file);
    c.fill(path);
    std::mt19937 rng(173);
    std::uniform_int_distribution<int> wait(5, 120);
    int kills = 0, confirmed = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const Killed k = run_and_kill(c, path, round, wait(rng));
        ASSERT_TRUE(k.killed);
        ++kills;
        confirmed += static_cast<int>(k.confirmed.size());
        // The next start reads the file whole and finds the newest writes.
        c.change(path);
        EXPECT_TRUE(damaged_copies(path).empty()) << "a killed write left a file the store took for damage";
        const std::string text = bytes_of_file(path);
        ASSERT_FALSE(parse_or_discarded(text).is_discarded()) << "a torn file";
        const std::size_t newest = std::min<std::size_t>(k.confirmed.size(), 3);
        for (std::size_t i = k.confirmed.size() - newest; i < k.confirmed.size(); ++i)
            EXPECT_NE(text.find(k.confirmed[i]), std::string::npos) << k.confirmed[i] << " was written and is gone";
        remove_copies(path);
    }
    std::printf("%s: %d kills, %d writes finished before them\n", c.file, kills, confirmed);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreKillRun, ::testing::ValuesIn(stores_added_to()), param_name);

}  // namespace
}  // namespace orvane::test
