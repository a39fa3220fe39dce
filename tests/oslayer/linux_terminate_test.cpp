// Which processes the Linux backend may close while system changes are
// refused: only the program's own children, and a process its own parent
// started beside it only when a test of the whole program switches that on.
// Every process here is one this test started: nothing else is ever signalled.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "oslayer/os.h"
#include "oslayer/x11/linux_backend.h"

namespace {

namespace os = orvane::os;

pid_t start_sleeper() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

bool ended(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

TEST(LinuxTerminate, WithoutSystemChangesASiblingIsClosedOnlyWhenATestAsks) {
    struct Case {
        const char* what;
        bool siblings_switch;
    };
    const Case cases[] = {{"the user's switch alone", false}, {"with the test-only switch", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Started by this test: the sibling of the forked "program" below.
        const pid_t sibling = start_sleeper();
        ASSERT_GT(sibling, 0);
        const pid_t program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            os::set_system_changes_allowed(false);
            os::set_siblings_closable_for_tests(c.siblings_switch);
            os::linux_backend::LinuxProcesses processes;
            const pid_t child = start_sleeper();
            int code = 0;
            if (processes.terminate(child) == os::TerminateOutcome::Terminated) code |= 1;
            if (processes.terminate(sibling) == os::TerminateOutcome::Terminated) code |= 2;
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_TRUE(WEXITSTATUS(status) & 1) << "its own child is always closed";
        EXPECT_EQ((WEXITSTATUS(status) & 2) != 0, c.siblings_switch);
        if (c.siblings_switch) {
            EXPECT_EQ(::waitpid(sibling, nullptr, 0), sibling);
        } else {
            EXPECT_FALSE(ended(sibling)) << "the sibling was closed";
            ::kill(sibling, SIGKILL);
            ::waitpid(sibling, nullptr, 0);
        }
    }
}

}  // namespace
