// The main window with its Today page and presets over the real mission,
// template and profile stores and a configuration on a temporary folder,
// the fake OS layer, and a real enforcer over a hosts file in that folder
// behind the dispatcher's monitor view (counting its reconciliations).
// Dialogs the presets run are answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/placeholder_pages.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/preset_stores.h"
#include "data/store_fixture.h"
#include "gui/companion/dispatch_fixture.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/store_seams.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/day_previews.h"
#include "gui/day/presets/preset_list.h"
#include "gui/day/presets/presets.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "monitor/block_modes.h"
#include "monitor/enforcer.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::presets::test_support {

// The cards of a preset list, top to bottom: name, "used n×" (or empty)
// and the line under them.
struct CardText {
    QString name, used, line;
    bool operator==(const CardText&) const = default;
};
inline std::vector<CardText> cards_of(PresetList* list) {
    std::vector<CardText> out;
    for (int i = 0; i < list->rows()->count(); ++i) {
        QWidget* card = list->rows()->itemAt(i)->widget();
        if (!card || card->objectName() != QStringLiteral("presetCard")) continue;
        CardText t;
        if (auto* l = card->findChild<QLabel*>(QStringLiteral("presetName"))) t.name = l->text();
        if (auto* l = card->findChild<QLabel*>(QStringLiteral("presetUsed"))) t.used = l->text();
        if (auto* l = card->findChild<QLabel*>(QStringLiteral("presetLine"))) t.line = l->text();
        out.push_back(t);
    }
    return out;
}
// Presses the button of that object name on the n-th card.
inline void press_on_card(PresetList* list, int n, const char* button) {
    int seen = 0;
    for (int i = 0; i < list->rows()->count(); ++i) {
        QWidget* card = list->rows()->itemAt(i)->widget();
        if (!card || card->objectName() != QStringLiteral("presetCard")) continue;
        if (seen++ == n) {
            card->findChild<QPushButton*>(QString::fromLatin1(button))->click();
            return;
        }
    }
    ADD_FAILURE() << "no card " << n;
}

class PresetsTest : public StoreTest {
public:
    using StoreTest::store;

    PresetsTest()
        : config_(dir_.file("config.json"), default_config()),
          templates_(dir_.file("data/mission_templates.json")),
          profiles_(dir_.file("data/focus_profiles.json")) {
        managed_machine::forget();
        orvane::test::write_bytes(hosts_path_, "127.0.0.1 localhost\n");
        SystemEnforcer::Options o;
        o.hosts_path = hosts_path_;
        o.backup_path = dir_.file("hosts.backup.txt");
        enforcer_ = std::make_shared<SystemEnforcer>(config_, o);
        monitor_ = std::make_shared<companion::test::CountingMonitor>(
            std::make_shared<companion::MonitorAdapter>(config_, enforcer_, blocks_));
    }
    ~PresetsTest() override {
        window_.reset();
        managed_machine::forget();
    }

    void build() {
        dashboard::WindowStores stores;
        stores.mission_store = &store();
        stores.template_store = &templates_;
        stores.focus_profile_store = &profiles_;
        dashboard::PageBuilders pb = orvane::test::placeholder_pages();
        pb.today = [this](dashboard::Dashboard& w) {
            QWidget* tab = today::make_today_tab(w);
            page_ = static_cast<today::TodayPage*>(tab);
            presets_ = install_presets(w, page_);
            // The companion's profile change applies a profile as the pill
            // does (the program hands the dispatcher the same).
            w.dispatcher().set_focus_profiles(std::make_shared<companion::FocusProfilesOnStore>(
                profiles_, [p = QPointer<Presets>(presets_)](const std::string& id) {
                    return p && p->apply_focus_profile(QString::fromStdString(id));
                }));
            install_day_previews(w);
            return tab;
        };
        ui_.answer = [this](QDialog& d) {
            ++dialogs_;
            return answer_ ? answer_(d) : static_cast<int>(QDialog::Rejected);
        };
        window_ = std::make_unique<dashboard::Dashboard>(ui_, frame_, &config_, true, stores, pb);
        window_->dispatcher().set_monitor(monitor_);
    }

    // Today with a goal and these task titles.
    DailyMission today_with(const std::string& goal, const std::vector<std::string>& titles) {
        DailyMission d;
        d.main_goal = goal;
        for (const auto& t : titles) d.tasks.push_back(task(t));
        return store().set_mission(d);
    }
    std::vector<std::string> today_titles() {
        std::vector<std::string> out;
        if (const auto d = store().today_mission())
            for (const Task& t : d->tasks) out.push_back(t.title);
        return out;
    }
    QString last_toast() {
        surfaces::Toast* t = surfaces::current_toast(window_.get());
        return t && t->message_label() ? t->message_label()->text() : QString();
    }
    std::string hosts_text() const { return orvane::test::read_bytes(hosts_path_).toStdString(); }

    os::fake::ScopedFakePlatform fake_;
    ConfigManager config_;
    MissionTemplateStore templates_;
    FocusProfileStore profiles_;
    std::string hosts_path_ = dir_.file("hosts");
    std::shared_ptr<SystemEnforcer> enforcer_;
    std::shared_ptr<block_modes::BlockController> blocks_ = std::make_shared<block_modes::BlockController>();
    std::shared_ptr<companion::test::CountingMonitor> monitor_;
    std::function<int(QDialog&)> answer_;
    int dialogs_ = 0;
    // The program's boxes and toasts, every dialog answered by answer_.
    orvane::test::AnsweredDialogs ui_;
    // A developer section for the day previews' actions.
    orvane::test::BareDeveloperFrame frame_;
    std::unique_ptr<dashboard::Dashboard> window_;
    today::TodayPage* page_ = nullptr;
    Presets* presets_ = nullptr;
};

}  // namespace orvane::gui::presets::test_support
