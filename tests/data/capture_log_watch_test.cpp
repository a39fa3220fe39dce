// Watches every log line of the data tests: none may carry a capture, a
// dictionary trigger or replacement, or a transcript (the words of
// capture_fixture.h).  Runs around the whole program, so the failure paths
// of every store test (unreadable files, failed writes, the legacy fold)
// are covered.
#include <gtest/gtest.h>

#include <QString>
#include <mutex>
#include <string>
#include <vector>

#include "capture_fixture.h"
#include "core/log.h"

namespace orvane::capture_test {
namespace {

class LogWatch : public ::testing::Environment {
public:
    void SetUp() override {
        sink_ = log::add_sink([this](log::Level, const std::string& line) {
            std::lock_guard lk(mu_);
            lines_.push_back(line);
        });
    }
    void TearDown() override {
        log::remove_sink(sink_);
        std::lock_guard lk(mu_);
        for (const std::string& line : lines_) {
            const QString l = QString::fromStdString(line).toCaseFolded();
            for (const char* word : kPrivateWords)
                if (l.contains(QString::fromUtf8(word).toCaseFolded()))
                    ADD_FAILURE() << "a log line carries a private word: " << line;
        }
    }

private:
    int sink_ = 0;
    std::mutex mu_;
    std::vector<std::string> lines_;
};

[[maybe_unused]] ::testing::Environment* const kWatch = ::testing::AddGlobalTestEnvironment(new LogWatch);

}  // namespace
}  // namespace orvane::capture_test
