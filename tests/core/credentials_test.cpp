#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/credentials.h"
#include "log_capture.h"
#include "oslayer/fake/fake_os.h"

using orvane::test::LogCapture;
using Mode = orvane::os::fake::FakeCredentialStore::Mode;

namespace {
struct CredentialsTest : ::testing::Test {
    orvane::os::fake::ScopedFakePlatform fp;
    orvane::os::fake::FakeCredentialStore& store = fp.fake.credentials;
    void SetUp() override { orvane::reset_credential_warnings(); }
};
}  // namespace

TEST_F(CredentialsTest, GetAnswersTheValueExactlyOrEmptyText) {
    store.seed("Vardenne", "k", " key ");
    EXPECT_EQ(orvane::cred_get("k"), " key ");
    EXPECT_EQ(orvane::cred_get("missing"), "");
    for (Mode m : {Mode::Locked, Mode::Absent}) {
        store.set_mode(m);
        EXPECT_EQ(orvane::cred_get("k"), "");
        EXPECT_TRUE(orvane::cred_read("k").failed());
    }
    store.set_mode(Mode::Working);
    EXPECT_FALSE(orvane::cred_read("missing").failed());
}

TEST_F(CredentialsTest, PutIsTrueOnlyWhenTheStoreReadsBackTheValue) {
    struct Case {
        Mode mode;
        std::string value;
        bool ok;
        const char* warning;  // nullptr: no warning
        int puts;
    };
    const Case cases[] = {
        {Mode::Working, "sk-secret", true, nullptr, 1},
        {Mode::Working, "", false, nullptr, 0},
        {Mode::Absent, "sk-secret", false, nullptr, 0},
        {Mode::RefuseWrites, "sk-secret", false, "Could not write the API key to the credential store", 1},
        {Mode::Locked, "sk-secret", false, "Could not write the API key to the credential store", 1},
        {Mode::StoreDifferent, "sk-secret", false, "read back from the credential store did not match", 1},
    };
    for (const auto& c : cases) {
        orvane::os::fake::ScopedFakePlatform local;
        local.fake.credentials.set_mode(c.mode);
        LogCapture logs;
        EXPECT_EQ(orvane::cred_put("anthropic_api_key", c.value, "API key"), c.ok);
        EXPECT_EQ(local.fake.credentials.put_calls(), c.puts);
        EXPECT_EQ(logs.warnings(), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_EQ(logs.warnings(c.warning), 1);
        }
        EXPECT_FALSE(logs.mentions("sk-secret"));
    }
}

TEST_F(CredentialsTest, DeleteIgnoresErrors) {
    store.seed("Vardenne", "k", "v");
    orvane::cred_delete("k");
    EXPECT_EQ(store.peek("Vardenne", "k"), std::nullopt);
    store.seed("Vardenne", "k", "v");
    store.set_mode(Mode::FailDelete);
    EXPECT_EQ(orvane::cred_delete("k").status, orvane::os::CredStatus::Failed);
    EXPECT_EQ(store.peek("Vardenne", "k"), "v");
}

TEST_F(CredentialsTest, APoisonedEntryIsRemovedOnlyWhenReadAndForeign) {
    struct Case {
        Mode mode;
        std::string stored;
        bool removed;
    };
    const Case cases[] = {
        {Mode::RefuseWrites, "foreign", true},
        {Mode::RefuseWrites, "mine", false},
        {Mode::RefuseWrites, "", false},
        // A locked vault cannot say what it holds: nothing is deleted.
        {Mode::Locked, "foreign", false},
    };
    for (const auto& c : cases) {
        orvane::os::fake::ScopedFakePlatform local;
        auto& s = local.fake.credentials;
        s.seed("Vardenne", "local_client_abc", c.stored);
        s.set_mode(c.mode);
        LogCapture logs;
        orvane::forget_a_poisoned_entry("local_client_abc", "mine", "local client token");
        s.set_mode(Mode::Working);
        EXPECT_EQ(s.peek("Vardenne", "local_client_abc").has_value(), !c.removed) << c.stored;
        EXPECT_EQ(logs.warnings("Removed a local client token"), c.removed ? 1 : 0);
        EXPECT_EQ(s.remove_calls(), c.removed ? 1 : 0);
    }
}

TEST_F(CredentialsTest, TheKeptInMemoryWarningComesOnceARunPerKind) {
    LogCapture logs;
    for (int i = 0; i < 3; ++i) {
        orvane::warn_kept_in_memory_once(orvane::CredentialKind::ApiKey);
        orvane::warn_kept_in_memory_once(orvane::CredentialKind::SessionToken);
    }
    EXPECT_EQ(logs.warnings("personal API key is kept in memory for this run only"), 1);
    EXPECT_EQ(logs.warnings("session token is kept in memory for this run only"), 1);
    EXPECT_EQ(logs.warnings(), 2);
}

// The person hears it too, not only the log: once per kind, with the kind.
TEST_F(CredentialsTest, TheKeptInMemoryNoticeHearsEachKindOnce) {
    std::vector<orvane::CredentialKind> told;
    orvane::set_kept_in_memory_notice([&told](orvane::CredentialKind k) { told.push_back(k); });
    EXPECT_FALSE(orvane::kept_in_memory_this_run(orvane::CredentialKind::LocalClientToken));
    for (int i = 0; i < 3; ++i) {
        orvane::warn_kept_in_memory_once(orvane::CredentialKind::LocalClientToken);
        orvane::warn_kept_in_memory_once(orvane::CredentialKind::ApiKey);
    }
    orvane::set_kept_in_memory_notice({});
    EXPECT_EQ(told, (std::vector<orvane::CredentialKind>{orvane::CredentialKind::LocalClientToken,
                                                         orvane::CredentialKind::ApiKey}));
    EXPECT_TRUE(orvane::kept_in_memory_this_run(orvane::CredentialKind::LocalClientToken));
    EXPECT_FALSE(orvane::kept_in_memory_this_run(orvane::CredentialKind::SessionToken));
    // A notice that throws breaks no credential operation.
    orvane::set_kept_in_memory_notice([](orvane::CredentialKind) { throw std::runtime_error("no window"); });
    EXPECT_NO_THROW(orvane::warn_kept_in_memory_once(orvane::CredentialKind::SessionToken));
    orvane::set_kept_in_memory_notice({});
}
