#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/enforcer.h"
#include "monitor/hosts_file.h"
#include "oslayer/fake/fake_os.h"
#include "oslayer/x11/linux_backend.h"

using namespace orvane;
using orvane::test::read_bytes;
using orvane::test::write_bytes;

namespace {

std::string read_text(const std::string& path) { return read_bytes(path).toStdString(); }
void write_text(const std::string& path, const std::string& s) {
    write_bytes(path, QByteArray::fromStdString(s));
}

std::string tagged_block(const std::string& d, const std::string& eol) {
    return "127.0.0.1 " + d + "       # zuveve" + eol + "127.0.0.1 www." + d + "   # zuveve" + eol + "::1 " + d +
           "       # zuveve" + eol + "::1 www." + d + "   # zuveve" + eol;
}

// An enforcer over a hosts file in a temporary folder, on the fake platform.
class HostsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        managed_machine::forget();
        write_text(hosts, original);
    }
    void TearDown() override { managed_machine::forget(); }

    SystemEnforcer make(std::set<std::string> never = {}) {
        SystemEnforcer::Options o;
        o.hosts_path = hosts;
        o.backup_path = backup;
        o.never_blocked = [never](const ConfigManager&, const std::string& name, bool) {
            return never.count(name) > 0;
        };
        return SystemEnforcer(config, o);
    }

    os::fake::ScopedFakePlatform fake;
    orvane::test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::string hosts = dir.file("hosts");
    std::string backup = dir.file("Vardenne/hosts.backup.txt");
    // CRLF endings, tabs and a user comment: all of it must survive untouched.
    std::string original = "# Copyright notice\r\n127.0.0.1\tlocalhost\r\n10.0.0.5  intranet.lan   # mine\r\n";
};

}  // namespace

TEST(HostsText, SanitizeDomain) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"  WWW.Example.COM ", "example.com"},
        {"sub.example.co.uk", "sub.example.co.uk"},
        {"x.io", "x.io"},
        {"my-site2.org", "my-site2.org"},
        {"www.www.example.com", "www.example.com"},  // one leading www. only
        {"https://example.com/path", std::nullopt},
        {"localhost", std::nullopt},
        {"example.com.", std::nullopt},
        {"-bad.com", std::nullopt},
        {"bad-.com", std::nullopt},
        {"under_score.com", std::nullopt},
        {"example.c0m", std::nullopt},
        {"example.c", std::nullopt},
        {std::string(64, 'a') + ".com", std::nullopt},
        {std::string(63, 'a') + ".com", std::string(63, 'a') + ".com"},
        {"evil.com\n1.2.3.4 bank.com", std::nullopt},
        {"", std::nullopt},
        // 253 characters in all is the most a host name holds.
        {std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(58, 'd') +
             ".com",
         std::nullopt},
        {std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(57, 'd') +
             ".com",
         std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(57, 'd') +
             ".com"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(hosts::sanitize_domain(in), want) << in;
}

TEST_F(HostsFixture, BlockWritesTheFourTaggedLinesOnceAndKeepsEveryOtherByte) {
    auto e = make();
    ASSERT_TRUE(e.block_website("  WWW.Example.COM "));
    EXPECT_EQ(read_text(hosts), original + tagged_block("example.com", "\r\n"));
    EXPECT_EQ(read_text(backup), original);  // the one-time backup, taken before the edit
    EXPECT_EQ(fake.fake.hosts.flushes(), 1);

    const int writes = fake.fake.hosts.writes();
    ASSERT_TRUE(e.block_website("example.com"));
    EXPECT_EQ(fake.fake.hosts.writes(), writes);  // nothing new, nothing written
    EXPECT_EQ(e.get_zuveve_blocked_domains(), std::set<std::string>{"example.com"});

    ASSERT_TRUE(e.unblock_website("example.com"));
    EXPECT_EQ(read_text(hosts), original);
    EXPECT_EQ(read_text(backup), original);  // never replaced
}

TEST_F(HostsFixture, AFileWithoutFinalNewlineGetsOneBeforeTheBlock) {
    original = "127.0.0.1 localhost\n::1 localhost";
    write_text(hosts, original);
    auto e = make();
    ASSERT_TRUE(e.block_website("example.com"));
    EXPECT_EQ(read_text(hosts), original + "\n" + tagged_block("example.com", "\n"));
}

TEST_F(HostsFixture, RefusalsLeaveTheFileAlone) {
    auto e = make({"allowed.com"});
    fake.fake.machine.admin = false;
    EXPECT_FALSE(e.block_website("example.com"));
    EXPECT_FALSE(e.unblock_website("example.com"));
    EXPECT_FALSE(std::filesystem::exists(backup));
    fake.fake.machine.admin = true;

    EXPECT_FALSE(e.block_website("https://example.com/path"));
    EXPECT_FALSE(e.block_website("localhost"));
    EXPECT_TRUE(e.block_website("allowed.com"));  // never-block list: true, nothing written

    fake.fake.machine.managed = true;
    EXPECT_FALSE(e.block_website("example.com"));
    EXPECT_EQ(read_text(hosts), original);

    fake.fake.hosts.write_outcome = os::HostsWrite::Denied;
    fake.fake.machine.managed = std::nullopt;
    managed_machine::forget();
    EXPECT_FALSE(e.block_website("example.com"));
    EXPECT_EQ(read_text(hosts), original);
    EXPECT_EQ(fake.fake.hosts.flushes(), 0);

    fake.fake.hosts.write_outcome.reset();
    fake.fake.hosts.fail_reads = true;
    EXPECT_FALSE(e.block_website("example.com"));
    EXPECT_TRUE(e.get_zuveve_blocked_domains().empty());
    EXPECT_TRUE(e.get_blocked_websites().empty());
}

// Many sites at once give the same file and the same answers as one call
// per site, with one write and one DNS flush; what cannot be written is
// reported as not done.
TEST_F(HostsFixture, ManySitesAtOnceAreOneEditWithTheAnswersOfOneByOne) {
    // A user's own line for one of them, a tagged block to take out, and
    // names that are refused or never blocked.
    original += "127.0.0.1 mine.com\r\n" + tagged_block("old.com", "\r\n") + tagged_block("gone.org", "\r\n");
    const std::vector<std::string> block = {"a.com", "WWW.B.com", "mine.com", "a.com", "https://x.com/p", "keep.com"};
    const std::vector<std::string> unblock = {"old.com", "gone.org", "not-there.net", "bad name"};

    write_text(hosts, original);
    auto one = make({"keep.com"});
    Enforcer::WebsiteChanges by_one;
    for (const auto& d : block)
        if (one.block_website(d)) by_one.blocked.push_back(d);
    for (const auto& d : unblock)
        if (one.unblock_website(d)) by_one.unblocked.push_back(d);
    const std::string one_by_one = read_text(hosts);
    const std::set<std::string> blocked_by_one = one.get_zuveve_blocked_domains();
    ASSERT_EQ(blocked_by_one.count("a.com") + blocked_by_one.count("b.com"), 2u);

    write_text(hosts, original);
    const int writes = fake.fake.hosts.writes(), flushes = fake.fake.hosts.flushes();
    auto all = make({"keep.com"});
    const Enforcer::WebsiteChanges done = all.change_websites(block, unblock);
    EXPECT_EQ(read_text(hosts), one_by_one);
    EXPECT_EQ(fake.fake.hosts.writes(), writes + 1);
    EXPECT_EQ(fake.fake.hosts.flushes(), flushes + 1);
    std::multiset<std::string> got(done.blocked.begin(), done.blocked.end()), want(by_one.blocked.begin(), by_one.blocked.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(done.unblocked, by_one.unblocked);
    EXPECT_EQ(all.get_zuveve_blocked_domains(), blocked_by_one);

    // Refused: nothing written, only the never-blocked site answered.
    fake.fake.hosts.write_outcome = os::HostsWrite::Denied;
    const Enforcer::WebsiteChanges refused = all.change_websites({"c.com", "keep.com"}, {"a.com"});
    EXPECT_EQ(refused.blocked, std::vector<std::string>{"keep.com"});
    EXPECT_TRUE(refused.unblocked.empty());
    fake.fake.hosts.write_outcome.reset();
    fake.fake.machine.admin = false;
    const Enforcer::WebsiteChanges no_rights = all.change_websites({"c.com"}, {"a.com"});
    EXPECT_TRUE(no_rights.blocked.empty() && no_rights.unblocked.empty());
    EXPECT_EQ(all.get_zuveve_blocked_domains().count("a.com"), 1u);
}

TEST_F(HostsFixture, UndeterminedManagedAnswerStillBlocks) {
    fake.fake.machine.managed = std::nullopt;
    auto e = make();
    EXPECT_TRUE(e.block_website("example.com"));
    EXPECT_EQ(e.get_zuveve_blocked_domains().count("example.com"), 1u);
}

TEST_F(HostsFixture, DomainsSharingAPrefixAreKeptApart) {
    auto e = make();
    ASSERT_TRUE(e.block_website("example.com"));
    ASSERT_TRUE(e.block_website("example.co"));
    EXPECT_EQ(read_text(hosts), original + tagged_block("example.com", "\r\n") + tagged_block("example.co", "\r\n"));
    ASSERT_TRUE(e.unblock_website("example.co"));
    EXPECT_EQ(read_text(hosts), original + tagged_block("example.com", "\r\n"));
}

TEST_F(HostsFixture, ReadBackSeparatesFullPartialAndUserBlocks) {
    write_text(hosts, original + "127.0.0.1 half.com   # zuveve\r\n127.0.0.1 www.half.com # zuveve\r\n" +
                          tagged_block("full.org", "\r\n") +
                          "127.0.0.1 mine.net\r\n127.0.0.1 www.mine.net\r\n::1 mine.net\r\n::1 www.mine.net\r\n");
    auto e = make();
    EXPECT_EQ(e.get_zuveve_blocked_domains(), std::set<std::string>{"full.org"});
    EXPECT_EQ(e.partial_domains(), std::set<std::string>{"half.com"});
    EXPECT_EQ(e.get_blocked_websites(), std::vector<std::string>{"mine.net"});

    // The user's own lines already block mine.net: nothing is added for it.
    const std::string before = read_text(hosts);
    ASSERT_TRUE(e.block_website("mine.net"));
    EXPECT_EQ(read_text(hosts), before);
    EXPECT_EQ(e.get_zuveve_blocked_domains().count("mine.net"), 0u);
}

TEST_F(HostsFixture, RemoveAllTakesOutOnlyTaggedLines) {
    std::string first, second;
    for (int i = 0; i < 20; ++i)
        (i < 10 ? first : second) += "10.0.0." + std::to_string(i) + " host" + std::to_string(i) + ".lan\n";
    const std::string others = first + second;
    const std::string mixed = first + tagged_block("a.com", "\n") + second + tagged_block("b.com", "\n");
    write_text(hosts, mixed);
    auto e = make();
    EXPECT_EQ(e.remove_all_zuveve_entries(), std::make_pair(true, 8));
    EXPECT_EQ(read_text(hosts), others);

    fake.fake.machine.admin = false;
    EXPECT_EQ(e.remove_all_zuveve_entries(), std::make_pair(false, 0));
}

TEST_F(HostsFixture, RestorePutsBackOnlyPlainEntries) {
    auto e = make();
    EXPECT_EQ(e.restore_hosts_to_backup().second, "No backup found at " + backup + "; nothing to restore.");
    std::filesystem::create_directories(dir.file("Vardenne"));
    write_text(backup,
               "# hosts\n\n127.0.0.1 localhost\n::1 localhost ip6-localhost\n192.168.1.2 nas.lan  # inline\n"
               "not an entry at all\n999.1.1.1 bad.lan\n10.0.0.1 bad!name\n10.0.0.2\n");
    fake.fake.machine.admin = false;
    EXPECT_EQ(e.restore_hosts_to_backup(), std::make_pair(false, std::string("Must run as administrator to restore hosts file.")));
    fake.fake.machine.admin = true;
    EXPECT_EQ(e.restore_hosts_to_backup(), std::make_pair(true, std::string("Hosts file restored from backup.")));
    EXPECT_EQ(read_text(hosts),
              "# hosts\n\n127.0.0.1 localhost\n::1 localhost ip6-localhost\n192.168.1.2 nas.lan  # inline\n");
}

TEST_F(HostsFixture, ConcurrentEditsDoNotLoseEachOther) {
    auto e = make();
    auto worker = [&](const std::string& prefix) {
        for (int i = 0; i < 15; ++i) e.block_website(prefix + std::to_string(i) + ".com");
    };
    std::thread a(worker, "alpha"), b(worker, "beta");
    a.join();
    b.join();
    EXPECT_EQ(e.get_zuveve_blocked_domains().size(), 30u);
    EXPECT_TRUE(e.partial_domains().empty());
}

TEST(ManagedMachine, AnswerIsCachedForTenMinutes) {
    os::fake::ScopedFakePlatform fake;
    ManualClock clock;
    ScopedClock use(clock);
    managed_machine::forget();
    fake.fake.machine.managed = true;
    EXPECT_EQ(managed_machine::state(), true);
    fake.fake.machine.managed = false;
    clock.advance(599);
    EXPECT_EQ(managed_machine::state(), true);
    EXPECT_EQ(fake.fake.machine.managed_probes, 1);
    EXPECT_EQ(managed_machine::state(true), false);
    fake.fake.machine.managed = std::nullopt;
    clock.advance(601);
    EXPECT_EQ(managed_machine::state(), std::nullopt);
    EXPECT_EQ(fake.fake.machine.managed_probes, 3);
    managed_machine::forget();
}

TEST(LinuxHostsFile, ReplacesAtomicallyKeepingModeAndRefusesTheSystemFile) {
    orvane::test::TempDir dir;
    const std::string path = dir.file("hosts");
    const std::string system = dir.file("system-hosts");
    write_text(path, "old\n");
    write_text(system, "system\n");
    ::chmod(path.c_str(), 0640);
    os::linux_backend::LinuxHostsFile backend(system);

    ASSERT_EQ(backend.write(path, "new\r\ncontent"), os::HostsWrite::Ok);
    EXPECT_EQ(backend.read(path), std::optional<std::string>("new\r\ncontent"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporary left

    // Tests never allow system-wide changes, so the system file stays as it is.
    ASSERT_FALSE(os::system_changes_allowed());
    EXPECT_EQ(backend.write(system, "changed\n"), os::HostsWrite::Denied);
    EXPECT_EQ(backend.edit(system, [](const std::string&) { return std::string("changed\n"); }),
              os::HostsWrite::Denied);
    EXPECT_EQ(backend.edit(system, [](const std::string& c) { return c; }), os::HostsWrite::Ok);
    EXPECT_EQ(read_text(system), "system\n");
    EXPECT_FALSE(std::filesystem::exists(system + ".orvane-lock"));  // nothing made beside it
    EXPECT_FALSE(backend.flush_dns());
    EXPECT_EQ(backend.read(dir.file("missing")), std::nullopt);
}

TEST(LinuxMachineChecks, AdministratorMeansTheHostsFileCanBeReplaced) {
    orvane::test::TempDir dir;
    const std::string path = dir.file("hosts");
    write_text(path, "127.0.0.1 localhost\n");
    os::linux_backend::LinuxMachineChecks checks;
    EXPECT_TRUE(checks.is_admin(path));
    // Being root is not enough where the file cannot be replaced.
    EXPECT_FALSE(checks.is_admin(dir.file("gone/hosts")));
    EXPECT_FALSE(checks.is_admin(""));
}

// Two programs each blocking 40 sites while a person appends lines: every
// block and every appended line ends up in the file.
TEST(LinuxHostsFile, EditsOfTwoProcessesAndAPersonsAppendsAreAllKept) {
    orvane::test::TempDir dir;
    const std::string path = dir.file("hosts");
    write_text(path, "127.0.0.1 localhost\n");
    constexpr int kSites = 40;
    constexpr int kAppends = 60;

    auto blocker = [&](const std::string& prefix) {
        os::linux_backend::LinuxHostsFile backend(dir.file("system-hosts"));
        int failures = 0;
        for (int i = 0; i < kSites; ++i) {
            const std::string domain = prefix + std::to_string(i) + ".example";
            if (backend.edit(path, [&](const std::string& c) { return hosts::add_block(c, domain); }) !=
                os::HostsWrite::Ok)
                ++failures;
        }
        return failures;
    };
    auto appender = [&] {
        for (int i = 0; i < kAppends; ++i) {
            // As a person's "echo ... >> hosts" does: no lock, one append.
            const std::string line = "10.1.0." + std::to_string(i) + " person" + std::to_string(i) + ".lan\n";
            const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
            if (fd >= 0) {
                [[maybe_unused]] auto n = ::write(fd, line.data(), line.size());
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3 + i % 7));
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (int k = 0; k < 3; ++k) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) ::_exit(k == 2 ? appender() : blocker(k == 0 ? "alpha" : "bravo"));
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string content = read_text(path);
    EXPECT_EQ(hosts::read_tagged(content).blocked.size(), 2u * kSites);
    EXPECT_TRUE(hosts::read_tagged(content).partial.empty());
    for (int i = 0; i < kAppends; ++i)
        EXPECT_NE(content.find(" person" + std::to_string(i) + ".lan\n"), std::string::npos) << i;
    EXPECT_EQ(content.find("127.0.0.1 localhost\n"), 0u);
}
