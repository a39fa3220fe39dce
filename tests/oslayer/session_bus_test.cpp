// Without a session bus nothing of ours may start one: the address says
// "no bus", and the credential store answers that there is no store
// without asking anyone.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "fakes/test_util.h"
#include "oslayer/os.h"
#include "oslayer/x11/linux_backend.h"

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "(unset)";
}

}  // namespace

TEST(SessionBus, SettledBeforeAnythingAsks) {
    orvane::test::TempDir run;
    orvane::test::TempDir run_with_bus;
    const std::string socket_path = run_with_bus.file("bus");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    struct Case {
        const char* what;
        std::optional<std::string> address;
        std::string runtime;
        std::string settled;
        bool present;
    };
    const Case cases[] = {
        {"no bus anywhere", std::nullopt, run.path(), "disabled:", false},
        {"an empty address", std::string(), run.path(), "disabled:", false},
        {"the session's bus at its standard place", std::nullopt, run_with_bus.path(),
         "unix:path=" + socket_path, true},
        {"an address given is kept", std::string("unix:path=/somewhere/bus"), run.path(),
         "unix:path=/somewhere/bus", true},
    };
    for (const Case& c : cases) {
        orvane::test::ScopedEnv a("DBUS_SESSION_BUS_ADDRESS", c.address);
        orvane::test::ScopedEnv r("XDG_RUNTIME_DIR", c.runtime);
        orvane::os::settle_session_bus();
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), c.settled) << c.what;
        EXPECT_EQ(orvane::os::session_bus_present(), c.present) << c.what;
    }
    ::close(fd);
}

TEST(SessionBus, WithoutOneTheCredentialStoreAnswersAtOnce) {
    orvane::test::TempDir run;
    orvane::test::ScopedEnv a("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    orvane::test::ScopedEnv r("XDG_RUNTIME_DIR", run.path());
    orvane::os::settle_session_bus();
    orvane::os::linux_backend::SecretServiceStore store;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.available());
    EXPECT_EQ(store.get("Orvane", "local_data_key").status, orvane::os::CredStatus::Unavailable);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}
