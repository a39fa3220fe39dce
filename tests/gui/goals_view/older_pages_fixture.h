// The main window over real mission, goal, rhythm and profile stores in a
// temporary folder (today held on Wednesday 2025-01-08), with the older
// pages installed over the scripted engine.  Dialogs, boxes and toasts go
// through the window's fake UI ports, answered by the test and recorded.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/goal_store.h"
#include "data/rhythm.h"
#include "data/store_fixture.h"
#include "fakes/frame_parts.h"
#include "fakes/ui_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/goals_view/goals_view.h"
#include "gui/day/goals_view/older_pages.h"
#include "gui/developer/dev_tools/day_previews.h"
#include "gui/day/looking_back/rhythm_page.h"

namespace orvane::gui::older_testing {

struct Box {
    QString kind;  // "alert", "confirm" or "prompt"
    QString title;
    QString body;
};

class OlderPagesTest : public StoreTest {
public:
    OlderPagesTest()
        : config_(dir_.file("config.json"), default_config()), profiles_(dir_.file("profile.json")),
          goals_(dir_.file("goals.json")), rhythm_(dir_.file("rhythm.json")), ui_(*this) {}
    ~OlderPagesTest() override {
        engine_->release();
        daily_mission::wait_for_live_workers(5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window_.reset();
    }

    void build(bool with_engine = true, bool with_goals = true) {
        dashboard::WindowStores stores;
        stores.mission_store = &store();
        stores.profile_store = &profiles_;
        stores.rhythm_store = &rhythm_;
        if (with_goals) stores.goal_store = &goals_;
        parts_.developer_section = &developer_;
        window_ = std::make_unique<dashboard::Dashboard>(ui_, parts_, &config_, false, stores, orvane::test::placeholder_pages());
        goals_view::OlderPagesOptions o;
        o.engine = [this, with_engine](dashboard::PageHost&) -> std::shared_ptr<ai::GoalEngine> {
            return with_engine ? engine_ : nullptr;
        };
        engine_->set_config(&config_);
        pages_ = goals_view::install_older_pages(*window_, o);
        presets::install_older_page_previews(*window_);
    }

    static bool wait_until(const std::function<bool()>& done, int ms = 5000) {
        for (int waited = 0; waited < ms; waited += 10) {
            if (done()) return true;
            QTest::qWait(10);
        }
        return done();
    }
    // Every label text in the widget's tree, in creation order.
    static QStringList texts(const QWidget* w) {
        QStringList out;
        if (!w) return out;
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (!l->isHidden() || !l->parentWidget()) out << l->text();
        return out;
    }
    static QPushButton* button(const QWidget* w, const QString& text) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    void fully_local() { settings::privacy_mode.set(config_, "fully_local"); }

    ConfigManager config_;
    ai::ProfileStore profiles_;
    GoalStore goals_;
    RhythmStore rhythm_;
    std::shared_ptr<test::ScriptedEngine> engine_ = std::make_shared<test::ScriptedEngine>();
    std::unique_ptr<dashboard::Dashboard> window_;
    goals_view::OlderPages* pages_ = nullptr;
    std::function<int(QDialog&)> answer_;
    // The window's ports: the boxes noted in `boxes_` (a confirm answered
    // with `confirm_answer_`, the one-line prompt with `prompt_answer_`), the dialogs answered by `answer_` and noted
    // by title, the toasts kept.
    struct Ports : orvane::test::FakeUiPorts {
        explicit Ports(OlderPagesTest& t) : test(t) {}
        void alert(QWidget*, const QString& title, const QString& body, const QString&) override {
            test.boxes_.push_back({"alert", title, body});
        }
        bool confirm(QWidget*, const QString& title, const QString& body, const QString&, const QString&, bool,
                     bool) override {
            test.boxes_.push_back({"confirm", title, body});
            return test.confirm_answer_;
        }
        std::optional<QString> prompt(QWidget*, const QString& title, const QString& body, const QString&,
                                      const QString&) override {
            test.boxes_.push_back({"prompt", title, body});
            if (!test.prompt_answer_) return std::nullopt;
            return test.prompt_answer_->trimmed();
        }
        int run_dialog(QDialog& d) override {
            titles << d.windowTitle();
            return test.answer_ ? test.answer_(d) : int(QDialog::Rejected);
        }
        OlderPagesTest& test;
        QStringList titles;
    } ui_;
    // The developer section: its actions kept, its pulses noted.
    orvane::test::BareDeveloper developer_;
    // The frame's History page: a label of its own.
    struct HistoryLabel : orvane::test::BareFrame {
        QWidget* make_history_tab(dashboard::Dashboard&, bool) override {
            return new QLabel(QStringLiteral("history page"));
        }
    } parts_;
    QStringList& dialogs_ = ui_.titles;
    QStringList& dev_toasts_ = developer_.toasts;
    std::vector<Box> boxes_;
    bool confirm_answer_ = true;
    std::optional<QString> prompt_answer_;
};

}  // namespace orvane::gui::older_testing
