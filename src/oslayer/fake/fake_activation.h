// Records the windows the program asked to activate, for as long as it
// lives, in place of the window system.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace orvane::os::fake {

class RecordedActivations {
public:
    RecordedActivations();
    ~RecordedActivations();
    RecordedActivations(const RecordedActivations&) = delete;
    RecordedActivations& operator=(const RecordedActivations&) = delete;

    std::vector<std::uint64_t> windows() const;

private:
    mutable std::mutex mu_;
    std::vector<std::uint64_t> windows_;
};

}  // namespace orvane::os::fake
