// The categories card on the Block & limit page, offscreen on a temporary
// configuration, the fake DNS adapters and the counting monitor view:
// switching a category and its hours, ticking a category the lists cover,
// the DNS filter's coverage line, its switch over refusals and failures,
// and the switch waiting, disabled, for the worker's answer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <deque>

#include "gui/nudges/rules/dialogs.h"
#include "gui/rules/rules_rig.h"
#include "monitor/block_categories.h"
#include "monitor/dns_apply.h"
#include "monitor/dns_filter.h"
#include "oslayer/fake/fake_dns.h"

using namespace orvane;
using namespace orvane::gui::rules;
using orvane::gui::rules::test::PageRig;

namespace {

json categories_on(const ConfigManager& config) { return config.get({"categories", "blocked"}, json::array()); }

// The page rig over fake DNS adapters: eth0 automatic, wlan0 on the
// person's own server; lookups answer at once.
struct DnsRig : PageRig {
    os::fake::ScopedFakeDns dns_scope;
    os::fake::FakeDnsSettings& dns = dns_scope.fake;
    DnsRig() {
        dns.adapters = {{"eth0", 2, {}, false}, {"wlan0", 3, {"192.168.1.53"}, false}};
    }
    std::vector<std::string> servers(const std::string& name) const {
        for (const auto& a : dns.adapters)
            if (a.name == name) return a.servers;
        return {"(gone)"};
    }
};

std::string categories_colour(QLabel* label) { return label->styleSheet().toStdString(); }

}  // namespace

TEST(CategoriesCard, SwitchingACategorySavesItAndReconcilesOnce) {
    PageRig rig;
    auto page = rig.page();
    ASSERT_EQ(page->category_checkboxes.size(), block_categories::CATEGORIES().size());
    QCheckBox* gambling = page->category_checkboxes.at("gambling");
    EXPECT_EQ(gambling->text(), QStringLiteral("Gambling && betting"));
    gambling->setChecked(true);
    EXPECT_EQ(categories_on(rig.config), json{"gambling"});
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(rig.monitor->syncs, 1);
    gambling->setChecked(false);
    EXPECT_EQ(categories_on(rig.config), json::array());
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(rig.monitor->syncs, 2);

    // The mirror of a change written elsewhere saves and reconciles nothing.
    rig.set("categories", "blocked", {"shopping"});
    page->refresh_all_lists();
    EXPECT_TRUE(page->category_checkboxes.at("shopping")->isChecked());
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(rig.monitor->syncs, 2);
}

TEST(CategoriesCard, AddingTheLastMissingSiteTicksTheCategory) {
    PageRig rig;
    const auto* gambling = block_categories::find("gambling");
    ASSERT_TRUE(gambling && gambling->apps.empty());
    json sites = json::array();
    for (std::size_t i = 0; i + 1 < gambling->sites.size(); ++i) sites.push_back(gambling->sites[i]);
    rig.set("websites", "blocked", sites);
    rig.set("apps", "blocked", {"steam"});
    auto page = rig.page();
    EXPECT_FALSE(page->category_checkboxes.at("gambling")->isChecked());
    const std::string last = gambling->sites.back();
    rig.answer_dialog = [last](QDialog& d) {
        dynamic_cast<AddItemDialog&>(d).input->setText(QString::fromStdString("www." + last));
        return int(QDialog::Accepted);
    };
    for (QPushButton* b : page->buttons().at(SITES_BLOCKED))
        if (b->text() == QStringLiteral("+ Add")) b->click();
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(categories_on(rig.config), json{"gambling"});
    EXPECT_TRUE(page->category_checkboxes.at("gambling")->isChecked());
    EXPECT_EQ(rig.config.get({"websites", "blocked"}).size(), gambling->sites.size()) << "the single entries stay";
    EXPECT_FALSE(page->category_checkboxes.at("video_games")->isChecked()) << "steam alone is not every game";
}

TEST(CategoriesCard, TheCoverageLineNamesWhatTheFilterCovers) {
    PageRig rig;
    auto page = rig.page();
    EXPECT_TRUE(page->dns_coverage->isHidden()) << "nothing switched on";
    page->category_checkboxes.at("adult")->setChecked(true);
    page->category_checkboxes.at("social_media")->setChecked(true);
    EXPECT_EQ(page->dns_coverage->text().toStdString(),
              std::string("This filter covers Adult content. Social media stay on their named shortlist, which is a "
                          "list of names, not a filter. ") +
                  dns_filter::ONE_RESOLVER);
    EXPECT_FALSE(page->dns_coverage->isHidden());
    page->category_checkboxes.at("adult")->setChecked(false);
    EXPECT_NE(page->dns_coverage->text().toStdString().find("It does not cover anything you have switched on"),
              std::string::npos);
    page->category_checkboxes.at("social_media")->setChecked(false);
    EXPECT_TRUE(page->dns_coverage->isHidden());
}

TEST(CategoriesCard, CategoryHoursOffRemoveTheRecordAndAFinishedDateIsGrey) {
    PageRig rig;
    const std::string gone = QDate::currentDate().addDays(-3).toString(Qt::ISODate).toStdString();
    rig.set("categories", "block_windows",
            {{"shopping", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}}},
             {"streaming", {{"enabled", true}, {"start", "20:00"}, {"end", "22:00"}, {"on", gone}}}});
    auto page = rig.page();
    QLabel* shopping = page->category_hours_labels.at("shopping");
    EXPECT_EQ(shopping->text(), QStringLiteral("Only 9:00 AM to 5:00 PM"));
    EXPECT_NE(categories_colour(shopping).find("#18C8C8"), std::string::npos);
    QLabel* streaming = page->category_hours_labels.at("streaming");
    const QString month_day = QDate::fromString(QString::fromStdString(gone), Qt::ISODate).toString(QStringLiteral("MMMM d"));
    EXPECT_EQ(streaming->text(), QStringLiteral("Finished, it ran on ") + month_day);
    EXPECT_NE(categories_colour(streaming).find("#6E7480"), std::string::npos);
    EXPECT_TRUE(page->category_hours_labels.at("gambling")->isHidden());

    rig.answer_dialog = [](QDialog& d) {
        auto& dialog = dynamic_cast<BlockHoursDialog&>(d);
        EXPECT_TRUE(dialog.enabled_box->isChecked());
        dialog.enabled_box->setChecked(false);
        return int(QDialog::Accepted);
    };
    page->category_hour_buttons.at("shopping")->click();
    EXPECT_EQ(rig.dialogs_run.back(), "Block hours for Shopping & marketplaces");
    EXPECT_FALSE(rig.config.get({"categories", "block_windows"}).contains("shopping"));
    EXPECT_TRUE(shopping->isHidden());
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(rig.monitor->syncs, 1);
}

TEST(DnsFilterSwitch, OnAndOffOverTheAdapters) {
    DnsRig rig;
    auto page = rig.page();
    ASSERT_NE(page->dns_switch, nullptr);
    EXPECT_TRUE(page->dns_status->isHidden());
    EXPECT_EQ(page->dns_choice->currentData().toString(), QStringLiteral("cloudflare_family"));
    page->dns_switch->setChecked(true);
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_TRUE(page->dns_switch->isChecked());
    EXPECT_TRUE(page->dns_switch->isEnabled());
    EXPECT_EQ(rig.servers("eth0"), (std::vector<std::string>{"1.1.1.3", "1.0.0.3"}));
    EXPECT_NE(categories_colour(page->dns_status).find("#18C8C8"), std::string::npos);
    page->dns_switch->setChecked(false);
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_FALSE(page->dns_switch->isChecked());
    EXPECT_EQ(rig.servers("wlan0"), std::vector<std::string>{"192.168.1.53"});
    EXPECT_EQ(page->dns_status->text().toStdString(), dns_apply::RESTORED);
}

TEST(DnsFilterSwitch, ARefusedApplyLeavesTheSwitchOffInAmber) {
    DnsRig rig;
    rig.dns.may = false;
    auto page = rig.page();
    page->dns_switch->setChecked(true);
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_FALSE(page->dns_switch->isChecked());
    EXPECT_EQ(page->dns_status->text().toStdString(), dns_apply::NEED_ADMIN);
    EXPECT_NE(categories_colour(page->dns_status).find("#F2C230"), std::string::npos);
    EXPECT_TRUE(rig.servers("eth0").empty());
}

TEST(DnsFilterSwitch, AResolverChangeWhoseRestoreFailsKeepsTheChoice) {
    DnsRig rig;
    auto page = rig.page();
    page->dns_switch->setChecked(true);
    ASSERT_TRUE(PageRig::settled(*page));
    ASSERT_TRUE(dns_filter::is_on(rig.config));
    rig.dns.fail_change_at = rig.dns.changes() + 1;
    rig.dns.change_error = "refused";
    page->dns_choice->setCurrentIndex(page->dns_choice->findData(QStringLiteral("controld_family")));
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(dns_filter::chosen(rig.config), "cloudflare_family");
    EXPECT_EQ(page->dns_choice->currentData().toString(), QStringLiteral("cloudflare_family"));
    EXPECT_NE(categories_colour(page->dns_status).find("#F2C230"), std::string::npos);
    EXPECT_TRUE(page->dns_switch->isChecked()) << "the adapters still recorded are retried with the next change";

    rig.dns.fail_change_at = 0;
    page->dns_choice->setCurrentIndex(page->dns_choice->findData(QStringLiteral("controld_family")));
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(dns_filter::chosen(rig.config), "controld_family");
    EXPECT_TRUE(page->dns_switch->isChecked());
    EXPECT_EQ(rig.servers("eth0"), (std::vector<std::string>{"76.76.2.4", "76.76.10.4"}));
    EXPECT_EQ(rig.config.get({"dns_filter", "previous", "wlan0"}), json{"192.168.1.53"})
        << "the record holds the person's own DNS, never the last filter's";
}

TEST(DnsFilterSwitch, TheSwitchWaitsDisabledForTheAnswer) {
    DnsRig rig;
    std::deque<std::function<void()>> held;
    RulesPage page(rig.window());
    page.run_in_background = [&](std::function<void()> job) { held.push_back(std::move(job)); };
    page.dns_switch->setChecked(true);
    EXPECT_FALSE(page.dns_switch->isEnabled());
    EXPECT_FALSE(page.dns_choice->isEnabled());
    EXPECT_EQ(page.dns_status->text(), QStringLiteral("Give me a moment, I am changing this computer's DNS."));
    page.on_dns_filter_toggled(false);
    ASSERT_EQ(held.size(), 1u) << "no second change starts meanwhile";
    EXPECT_TRUE(page.dns_switch->isChecked());
    held.front()();
    held.pop_front();
    ASSERT_TRUE(PageRig::settled(page));
    EXPECT_TRUE(page.dns_switch->isEnabled());
    EXPECT_TRUE(page.dns_switch->isChecked());
    EXPECT_TRUE(dns_filter::is_on(rig.config));
}
