// The hosted account in the main window: the header's star capsule (first
// to go when the header is narrow), the Signed out pill and the stored flag
// behind it, the Account tab and the Settings identity card.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "core/account_settings.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/session.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/preferences/account/account_page.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/rating/header_rating.h"
#include "gui/preferences/rating/rating_capsule.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui;
using namespace orvane::gui::dashboard;

namespace {

struct AccountRig {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    AccountRig() { forget_session_memory(); }
    ~AccountRig() { forget_session_memory(); }
    test::BareFrame parts;
    int& sync_line_repaints = parts.bare_sync.tab_line_repaints;
    std::unique_ptr<Dashboard> make() {
        return std::make_unique<Dashboard>(orvane::test::program_ports(), parts, &config, false, WindowStores{}, orvane::test::placeholder_pages());
    }
};

}  // namespace

TEST(AccountHeader, TheStarCapsuleIsTheFirstToGo) {
    AccountRig rig;
    {  // Signed out: never shown.
        auto w = rig.make();
        w->show();
        EXPECT_FALSE(w->header_parts().rating_capsule->isVisible());
    }
    ASSERT_TRUE(save_session(rig.config, "a@example.org", "tok-1"));
    auto w = rig.make();
    w->resize(1600, 700);
    w->show();
    QApplication::processEvents();
    const HeaderParts& p = w->header_parts();
    auto* capsule = qobject_cast<rating::RatingCapsule*>(p.rating_capsule.data());
    ASSERT_TRUE(capsule);
    EXPECT_EQ(p.header_chrome->controls().front(), capsule);
    p.header_chrome->reflow();
    EXPECT_TRUE(capsule->isVisible());

    // Just too narrow for everything: the capsule alone goes.
    const std::vector<int> widths = p.header_chrome->measure_thresholds();
    ASSERT_GE(widths.size(), 2u);
    w->resize(std::max(w->minimumWidth(), widths[0] - 1), 700);
    QApplication::processEvents();
    p.header_chrome->reflow();
    if (w->app_header()->width() < widths[0] && w->app_header()->width() >= widths[1]) {
        EXPECT_FALSE(capsule->isVisible());
        EXPECT_FALSE(p.features_btn->is_collapsed());
    }
    w->resize(1600, 700);
    QApplication::processEvents();
    p.header_chrome->reflow();
    EXPECT_TRUE(capsule->isVisible());

    // The X: gone, and gone again after a restart.
    capsule->x_btn->click();
    EXPECT_FALSE(capsule->isVisible());
    auto again = rig.make();
    again->show();
    EXPECT_FALSE(again->header_parts().rating_capsule->isVisible());
}

TEST(AccountHeader, ThePillShowsExactlyWhileTheFlagIsSet) {
    AccountRig rig;
    auto w = rig.make();
    w->show();
    QPushButton* pill = w->header_parts().signed_out_pill;
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->objectName(), QStringLiteral("signedOutPill"));
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("Signed out, click to sign in"));
    EXPECT_EQ(pill->toolTip(),
              QStringLiteral("Your sign-in expired, so messages from Orvane and your account details aren't "
                             "available right now.\nEverything else keeps working exactly as before. Click to sign "
                             "back in."));
    EXPECT_FALSE(pill->isVisible());
    const int repaints_before = rig.sync_line_repaints;
    w->session_expired();
    EXPECT_TRUE(pill->isVisible());
    EXPECT_TRUE(settings::session_expired.get(rig.config));
    // The tabs' sync lines learn of the expiry at once.
    EXPECT_GT(rig.sync_line_repaints, repaints_before);
    w->account_page()->session_restored();
    EXPECT_FALSE(pill->isVisible());

    // The stored flag shows it from the start of the next run.
    settings::session_expired.set(rig.config, true);
    auto next = rig.make();
    next->show();
    EXPECT_TRUE(next->header_parts().signed_out_pill->isVisible());
}

TEST(AccountHeader, TheAccountTabAndTheIdentityCard) {
    AccountRig rig;
    auto w = rig.make();
    QStringList labels = w->tab_labels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.back(), QStringLiteral("Account"));
    ASSERT_TRUE(w->switch_to_tab(QStringLiteral("Account")));
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("accountBlock")));
    EXPECT_TRUE(w->account_page()->block_button(QStringLiteral("Sign in")));
    EXPECT_TRUE(w->account_page()->block_button(QStringLiteral("Create account")));
    // The Settings page holds the identity card under ACCOUNT.
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("profileCard")));
}
