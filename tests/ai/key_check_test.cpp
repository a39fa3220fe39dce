// The key check against the model service's stand-in on 127.0.0.1: what
// each answer says of the key, and that the key goes only in its header.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "ai/key_check.h"
#include "fakes/fake_messages_server.h"

namespace orvane::ai {
namespace {

using test::FakeMessagesServer;

// A loopback port nobody listens on: a connect is refused at once.
int refused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(KeyCheck, EachAnswerSaysWhatItSaysOfTheKey) {
    FakeMessagesServer server;
    server.accept_keys({"sk-ant-good"});
    struct Case {
        const char* what;
        const char* key;
        int status;  // pushed when not 0
        KeyVerdict verdict;
    };
    const std::vector<Case> cases = {
        {"a key the service takes", "sk-ant-good", 0, KeyVerdict::Accepted},
        {"a key it refuses", "sk-ant-typo", 0, KeyVerdict::Refused},
        {"a key without rights", "sk-ant-good", 403, KeyVerdict::Refused},
        {"a busy service", "sk-ant-good", 529, KeyVerdict::Unsure},
        {"a service error", "sk-ant-good", 500, KeyVerdict::Unsure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.status) {
            FakeMessagesServer::Reply r;
            r.status = c.status;
            r.body = FakeMessagesServer::error_body("error", "no");
            server.push(r);
        }
        const KeyCheck got = check_api_key(server.base_url(), c.key);
        EXPECT_EQ(got.verdict, c.verdict);
    }
    const auto asked = server.requests();
    ASSERT_EQ(asked.size(), cases.size());
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(asked[0].path, "/v1/models");
    EXPECT_EQ(asked[0].header("x-api-key"), "sk-ant-good");
    EXPECT_FALSE(asked[0].header("anthropic-version").empty());
    EXPECT_TRUE(asked[0].body.empty());

    const KeyCheck nobody = check_api_key("http://127.0.0.1:" + std::to_string(refused_port()), "sk-ant-good");
    EXPECT_EQ(nobody.verdict, KeyVerdict::Unreachable);
    EXPECT_EQ(nobody.status, 0);
}

}  // namespace
}  // namespace orvane::ai
