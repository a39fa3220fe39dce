// Watches the whole log of this test program: when the suite ends no line
// may hold a token a test handled, nor anything shaped like a minted token.
#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "core/log.h"
#include "registry_fixture.h"

namespace {

class TokenLogGuard : public ::testing::Environment {
public:
    void SetUp() override {
        sink_ = orvane::log::add_sink([this](orvane::log::Level, const std::string& line) {
            std::lock_guard lock(mu_);
            lines_.push_back(line);
        });
    }
    void TearDown() override {
        orvane::log::remove_sink(sink_);
        const std::regex token_shape("(^|[^A-Za-z0-9_-])[A-Za-z0-9_-]{32}([^A-Za-z0-9_-]|$)");
        std::lock_guard lock(mu_);
        std::lock_guard tokens_lock(orvane::test::handled_tokens_mu());
        for (const std::string& line : lines_) {
            EXPECT_FALSE(std::regex_search(line, token_shape)) << line;
            for (const std::string& token : orvane::test::handled_tokens())
                EXPECT_EQ(line.find(token), std::string::npos) << line;
        }
    }

private:
    int sink_ = 0;
    std::mutex mu_;
    std::vector<std::string> lines_;
};

[[maybe_unused]] ::testing::Environment* const guard = ::testing::AddGlobalTestEnvironment(new TokenLogGuard);

}  // namespace
