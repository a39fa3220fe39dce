#include <gtest/gtest.h>

#include "oslayer/fake/fake_os.h"

using orvane::os::CredStatus;
using Mode = orvane::os::fake::FakeCredentialStore::Mode;

// The fake must model every refusal the credential protocol copes with.
TEST(FakeCredentialStore, ModesAnswerAsAStoreWould) {
    struct Case {
        Mode mode;
        CredStatus get, put, remove;
    };
    const Case cases[] = {
        {Mode::Working, CredStatus::Ok, CredStatus::Ok, CredStatus::Ok},
        {Mode::Absent, CredStatus::Unavailable, CredStatus::Unavailable, CredStatus::Unavailable},
        {Mode::Locked, CredStatus::Failed, CredStatus::Failed, CredStatus::Failed},
        {Mode::RefuseWrites, CredStatus::Ok, CredStatus::Failed, CredStatus::Ok},
        {Mode::FailDelete, CredStatus::Ok, CredStatus::Ok, CredStatus::Failed},
    };
    for (const auto& c : cases) {
        orvane::os::fake::FakeCredentialStore store;
        store.seed("Vardenne", "k", "v");
        store.set_mode(c.mode);
        EXPECT_EQ(store.get("Vardenne", "k").status, c.get);
        EXPECT_EQ(store.put("Vardenne", "k", "w").status, c.put);
        EXPECT_EQ(store.remove("Vardenne", "k").status, c.remove);
    }
}

TEST(FakeCredentialStore, StoreDifferentKeepsAnotherValue) {
    orvane::os::fake::ScopedFakePlatform fp;
    auto& store = *orvane::os::platform().credentials;
    fp.fake.credentials.set_mode(Mode::StoreDifferent);
    ASSERT_TRUE(store.put("Orvane", "local_data_key", "abc").ok());
    EXPECT_NE(store.get("Orvane", "local_data_key").value, "abc");
    EXPECT_EQ(store.get("Orvane", "nope").status, CredStatus::NotFound);
    EXPECT_EQ(store.users("Orvane")->size(), 1u);
}
