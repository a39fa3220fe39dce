// The real Secret Service backend against a throw-away keyring.  It runs only
// under tests/oslayer/secret_service_contract.sh, which starts a private
// session bus and an unlocked gnome-keyring-daemon in a temporary home; run
// any other way it skips, so it can never reach the user's own keyring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "oslayer/x11/linux_backend.h"

using orvane::os::CredStatus;

namespace {

struct SecretService : ::testing::Test {
    orvane::os::linux_backend::SecretServiceStore store;
    void SetUp() override {
        const char* marker = std::getenv("ORVANE_SECRET_SERVICE_TEST");
        if (!marker || std::string(marker) != "1")
            GTEST_SKIP() << "needs the private keyring of secret_service_contract.sh";
        ASSERT_TRUE(store.available());
    }
};

bool lists(const std::optional<std::vector<std::string>>& users, const std::string& user) {
    return users && std::count(users->begin(), users->end(), user) == 1;
}

}  // namespace

TEST_F(SecretService, PutGetRemoveAndUsersBehaveAsTheProtocolExpects) {
    if (std::getenv("ORVANE_SECRET_SERVICE_LOCKED")) GTEST_SKIP() << "keyring is locked";
    const std::string service = "Vardenne";
    EXPECT_EQ(store.get(service, "contract_user").status, CredStatus::NotFound);

    // Stored exactly: blanks and non-ASCII survive.
    const std::string value = " k\xc3\xa9y with blanks ";
    ASSERT_EQ(store.put(service, "contract_user", value).status, CredStatus::Ok);
    auto got = store.get(service, "contract_user");
    EXPECT_EQ(got.status, CredStatus::Ok);
    EXPECT_EQ(got.value, value);

    // A second put replaces the entry instead of adding one.
    ASSERT_TRUE(store.put(service, "contract_user", "second").ok());
    EXPECT_EQ(store.get(service, "contract_user").value, "second");
    ASSERT_TRUE(store.put(service, "other_user", "x").ok());
    ASSERT_TRUE(store.put("Zuveve Session", "session_token", "tok").ok());
    const auto users = store.users(service);
    EXPECT_TRUE(lists(users, "contract_user"));
    EXPECT_TRUE(lists(users, "other_user"));
    EXPECT_FALSE(lists(users, "session_token"));
    EXPECT_EQ(users->size(), 2u);

    // Services are kept apart.
    EXPECT_EQ(store.get("Orvane", "contract_user").status, CredStatus::NotFound);

    EXPECT_EQ(store.remove(service, "contract_user").status, CredStatus::Ok);
    EXPECT_EQ(store.get(service, "contract_user").status, CredStatus::NotFound);
    EXPECT_EQ(store.remove(service, "contract_user").status, CredStatus::NotFound);
    EXPECT_EQ(store.get("Zuveve Session", "session_token").value, "tok");
}

// Run by the script after it stored an entry with secret-tool and locked the
// keyring: a locked vault must never read as "no entry", or callers would
// write over (or give up on) a credential they simply could not read.
TEST_F(SecretService, LockedKeyringReadsAsAFailureNotAsNoEntry) {
    if (!std::getenv("ORVANE_SECRET_SERVICE_LOCKED")) GTEST_SKIP() << "keyring is not locked";
    EXPECT_EQ(store.get("Vardenne", "locked_user").status, CredStatus::Failed);
    EXPECT_EQ(store.remove("Vardenne", "locked_user").status, CredStatus::Failed);
    EXPECT_EQ(store.get("Vardenne", "never_stored").status, CredStatus::NotFound);
}
