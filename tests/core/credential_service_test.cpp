// The credential service over a store that can be held, as a keyring holds
// every call while its prompt is on screen: the GUI thread never waits on
// it, a late answer never replaces what the person typed meanwhile, other
// threads wait for the worker, and a stop leaves a stuck worker behind.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/config_manager.h"
#include "core/credential_service.h"
#include "core/credentials.h"
#include "core/settings.h"
#include "fakes/event_wait.h"
#include "oslayer/fake/fake_os.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

using Mode = os::fake::FakeCredentialStore::Mode;
using test::run_events_until;

constexpr int kWaitMs = 10000;

struct KeyringRig : ::testing::Test {
    os::fake::ScopedFakePlatform fp;
    os::fake::FakeCredentialStore& store = fp.fake.credentials;
    std::unique_ptr<CredentialService> service;
    const std::thread::id gui = std::this_thread::get_id();

    void SetUp() override {
        reset_credential_warnings();
        service = std::make_unique<CredentialService>();
        ASSERT_TRUE(run_events_until([&] { return !service->worker().busy(); }, kWaitMs));
    }
    void TearDown() override {
        store.release();
        if (service) service->stop(std::chrono::milliseconds(kWaitMs));
        service.reset();
        reset_credential_warnings();
    }
    bool settled() {
        return run_events_until([&] { return !service->worker().busy(); }, kWaitMs);
    }
};

TEST_F(KeyringRig, OnTheGuiThreadNothingWaitsWhileTheKeyringHoldsItsPrompt) {
    store.seed("Vardenne", "k", "stored");
    QSignalSpy changed(service.get(), &CredentialService::entry_changed);
    store.hold();

    // Each call returns while the store still holds every call.
    const CredRead first = cred_read("k");
    EXPECT_TRUE(first.waiting);
    EXPECT_TRUE(first.failed()) << "a read not answered is never taken for no value";
    EXPECT_EQ(cred_write("other", "typed", "a test secret"), CredWrite::Pending);
    EXPECT_TRUE(cred_writing("other"));
    EXPECT_EQ(cred_read("other").value, "typed") << "a pending write reads as its value";
    EXPECT_EQ(cred_delete("gone").status, os::CredStatus::Ok);
    EXPECT_EQ(keyring_state(), KeyringState::Waiting);
    EXPECT_FALSE(store.called_on(gui));

    store.release();
    ASSERT_TRUE(settled());
    const CredRead later = cred_read("k");
    EXPECT_TRUE(later.ok());
    EXPECT_EQ(later.value, "stored");
    EXPECT_FALSE(cred_writing("other"));
    EXPECT_EQ(store.peek("Vardenne", "other"), "typed");
    EXPECT_EQ(keyring_state(), KeyringState::Ready);
    EXPECT_FALSE(store.called_on(gui));
    ASSERT_TRUE(run_events_until([&] { return changed.count() >= 2; }, kWaitMs));
}

TEST_F(KeyringRig, AnAnswerThatComesAfterANewValueWasTypedNeverReplacesIt) {
    store.seed("Vardenne", "k", "from last time");
    store.hold();
    EXPECT_TRUE(cred_read("k").waiting);  // the read is asked before the person types
    EXPECT_EQ(cred_write("k", "typed now", "a test secret"), CredWrite::Pending);
    store.release();
    ASSERT_TRUE(settled());
    EXPECT_EQ(cred_read("k").value, "typed now");
    EXPECT_EQ(store.peek("Vardenne", "k"), "typed now");

    // Two writes in a row: the last one typed is what the store keeps.
    store.hold();
    cred_write("k", "first", "a test secret");
    cred_write("k", "second", "a test secret");
    store.release();
    ASSERT_TRUE(settled());
    EXPECT_EQ(cred_read("k").value, "second");
    EXPECT_EQ(store.peek("Vardenne", "k"), "second");
}

TEST_F(KeyringRig, OtherThreadsWaitForTheWorkerAndAStopLetsThemGo) {
    store.seed("Vardenne", "k", "v");
    CredRead read;
    std::thread::id reader_id;
    std::thread reader([&] {
        reader_id = std::this_thread::get_id();
        read = cred_read("k");
    });
    reader.join();
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.value, "v");
    EXPECT_FALSE(store.called_on(reader_id)) << "the worker asked the store, not the reader";

    // A stop while the keyring holds the worker: the worker is left behind,
    // the thread waiting for it is let go with a failed read.
    store.hold();
    std::atomic<bool> returned{false};
    CredRead stuck;
    std::thread waiter([&] {
        stuck = cred_read("k");
        returned = true;
    });
    ASSERT_TRUE(run_events_until([&] { return service->worker().busy(); }, kWaitMs));
    EXPECT_FALSE(service->stop(std::chrono::milliseconds(50)));
    waiter.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(stuck.failed());
    // Asked after the stop: answered at once, never queued behind the prompt.
    EXPECT_EQ(cred_write("late", "x", "a test secret"), CredWrite::Pending);
    store.release();
    EXPECT_TRUE(service->stop(std::chrono::milliseconds(kWaitMs)));
    EXPECT_EQ(store.peek("Vardenne", "late"), std::nullopt);
}

// A key entered while there is no keyring is kept in memory only; the next
// start finds its name listed and says it could not be kept, once.
TEST_F(KeyringRig, AKeyNotKeptIsNamedForTheNextStartAndToldOnce) {
    test::TempDir dir;
    const std::string path = dir.file("config.json");
    store.set_mode(Mode::Absent);
    {
        ConfigManager config(path);
        store.hold();
        config.set_api_key("sk-ant-memory-1");
        EXPECT_EQ(config.api_key_place(), SecretPlace::Waiting);
        EXPECT_EQ(config.get_api_key(), "sk-ant-memory-1") << "it works while the keyring has not answered";
        store.release();
        ASSERT_TRUE(settled());
        EXPECT_EQ(config.api_key_place(), SecretPlace::MemoryOnly);
        EXPECT_EQ(config.get_api_key(), "sk-ant-memory-1");
        EXPECT_EQ(keyring_answer(), KeyringState::Absent);
        EXPECT_FALSE(secret_lost_last_run(config, kApiKeyUser)) << "this run's own key is not one from last time";
        EXPECT_FALSE(test::read_bytes(path).contains("sk-ant-memory-1"));
    }
    reset_credential_warnings();  // a new run
    {
        ConfigManager config(path);
        EXPECT_TRUE(secret_lost_last_run(config, kApiKeyUser));
        ASSERT_TRUE(run_events_until([&] { return config.api_key_place() != SecretPlace::Waiting; }, kWaitMs));
        EXPECT_EQ(config.api_key_place(), SecretPlace::Nowhere) << "no store holds no key";
        secret_loss_told(config, kApiKeyUser);
    }
    reset_credential_warnings();
    {
        ConfigManager config(path);
        EXPECT_FALSE(secret_lost_last_run(config, kApiKeyUser)) << "said once";
    }

    // With a keyring that takes it, the name goes once the write answered.
    store.set_mode(Mode::Working);
    reset_credential_warnings();
    {
        ConfigManager config(path);
        config.set_api_key("sk-ant-kept-2");
        ASSERT_TRUE(settled());
        ASSERT_TRUE(run_events_until([&] { return config.api_key_place() == SecretPlace::Keyring; }, kWaitMs));
        EXPECT_TRUE(settings::secrets_not_kept.get(config).empty());
    }
}

}  // namespace
}  // namespace orvane
