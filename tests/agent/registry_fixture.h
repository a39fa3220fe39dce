// The rig of the registry tests: a fake credential store, a clock that moves
// only when told, an in-memory configuration (or one on a temporary file) and
// a record of every token a test handled, which the log guard checks the
// whole log against when the suite ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/log_capture.h"
#include "oslayer/fake/fake_os.h"
#include "fakes/test_util.h"

namespace orvane::test {

// Every token a test minted or planted; no log line may hold one.
inline std::set<std::string>& handled_tokens() {
    static std::set<std::string> tokens;
    return tokens;
}
inline std::mutex& handled_tokens_mu() {
    static std::mutex mu;
    return mu;
}
inline const std::string& remember(const std::string& token) {
    std::lock_guard lock(handled_tokens_mu());
    if (!token.empty()) handled_tokens().insert(token);
    return token;
}

struct RegistryRig : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    ManualClock clock{1'765'000'000.0};
    ScopedClock scoped_clock{clock};
    LogCapture logs;
    std::unique_ptr<ConfigManager> config = std::make_unique<ConfigManager>(std::string(), json::object());
    std::unique_ptr<agent::LocalClientRegistry> reg = std::make_unique<agent::LocalClientRegistry>(*config);

    RegistryRig() {
        agent::forget_token_memory();
        reset_credential_warnings();
    }
    ~RegistryRig() override {
        agent::forget_token_memory();
        reset_credential_warnings();
    }

    os::fake::FakeCredentialStore& store() { return os.fake.credentials; }
    using Mode = os::fake::FakeCredentialStore::Mode;

    // A configuration over a file in a temporary folder (for what reaches disk).
    void use_file(const std::string& path) {
        reg.reset();
        config = std::make_unique<ConfigManager>(path, json::object());
        reg = std::make_unique<agent::LocalClientRegistry>(*config);
    }

    // Registers and remembers the token.
    std::pair<agent::LocalClient, std::string> add(const std::string& name, const std::string& kind = "agent",
                                                    const std::vector<std::string>& scopes = {"read"},
                                                    const std::string& token = {}) {
        auto r = reg->register_client(name, kind, {}, scopes, remember(token));
        remember(r.second);
        return r;
    }

    std::optional<std::string> stored(const std::string& id) const {
        return os.fake.credentials.peek("Vardenne", "local_client_" + id);
    }
};

}  // namespace orvane::test
