// An engine with its own key pointed at the fake Messages server, a fixed
// clock and the fake platform: the base of the tests of the engine's
// requests.
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <memory>
#include <string>

#include "ai/ai_engine.h"
#include "ai/net_state.h"
#include "ai/usage_ledger.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/fake_messages_server.h"
#include "fakes/test_util.h"
#include "monitor/quieting.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {

struct EngineFixture : ::testing::Test {
    orvane::os::fake::ScopedFakePlatform fp;
    TempDir dir;
    orvane::ManualClock clock;
    orvane::ScopedClock scoped{clock};
    FakeMessagesServer fake;
    ConfigManager config{dir.file("config.json")};
    std::unique_ptr<orvane::ai::AIEngine> engine;

    EngineFixture() {
        clock.set_local(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        orvane::quiet::reset_gate_memory();
        orvane::ai::net_state::mark_online();
        orvane::ai::EngineOptions o;
        o.vendor_base_url = fake.base_url();
        o.http.connect_timeout_ms = 400;
        o.http.total_timeout_ms = 5000;
        o.http.retry_delay_s = 0.05;
        o.http.max_retries = 0;
        o.hosted_token = [] { return std::string(); };
        engine = std::make_unique<orvane::ai::AIEngine>(config, o);
        config.set({"auth_mode"}, "byok");
        config.set_api_key("sk-personal-key");
    }
    // No way in: the key is gone.
    void drop_key() {
        config.set_api_key("");
        engine->invalidate_client();
    }
    static FakeMessagesServer::Reply says(const std::string& text, json usage = nullptr) {
        FakeMessagesServer::Reply r;
        r.body = FakeMessagesServer::message(text, usage.is_null() ? json{{"input_tokens", 50}, {"output_tokens", 9}}
                                                                   : usage);
        return r;
    }
    static FakeMessagesServer::Reply cut_off(const std::string& text) {
        FakeMessagesServer::Reply r = says(text);
        r.body["stop_reason"] = "max_tokens";
        return r;
    }
    json body(std::size_t i) const {
        const auto got = fake.requests();
        return i < got.size() ? got[i].json_body() : json();
    }
};

}  // namespace orvane::test
