// The DEVELOPER section in the main window's Settings page, offscreen: made
// only in developer mode, the backend line and switch, the status pulse,
// the result dialog, the way off the GUI thread and back, and the buttons
// whose owner this build lacks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "ai/ai_engine.h"
#include "ai/messages_client.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/log_capture.h"
#include "core/settings.h"
#include "fakes/dev_results.h"
#include "fakes/developer_frame.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/backend.h"
#include "gui/developer/dev_tools/catalogue.h"
#include "gui/developer/dev_tools/dev_page.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "monitor/ai_seam.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;
using orvane::gui::dashboard::Dashboard;

namespace {

struct Window {
    os::fake::ScopedFakePlatform platform;
    test::ScopedEnv no_env{"ZUVEVE_DEV", std::nullopt};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    test::DeveloperFrame frame;
    test::FakeUiPorts ui;
    std::unique_ptr<Dashboard> window;

    explicit Window(bool dev = true) { settings::dev_mode.set(config, dev); }
    // `engines`: how the window builds its engine (none: the fixed sentences).
    Dashboard& make(AIEngineFactory engines = {}) {
        window = std::make_unique<Dashboard>(ui, frame, &config, false,
                                             gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
        window->set_engine_factory(std::move(engines));
        return *window;
    }
    DevTools* dev() const { return window ? DevTools::of(*window) : nullptr; }
    QString status() const { return dev()->backend_status()->text(); }
    // The last toast asked of the window's ports: (kind, text).
    std::pair<std::string, std::string> toast() const {
        return ui.toasts.empty() ? std::pair<std::string, std::string>() : ui.toasts.back();
    }
    std::string stored() const { return settings::zuveve_backend_url.get(config); }
};

QPushButton* button_labelled(QWidget* root, const QString& label) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == label) return b;
    return nullptr;
}

}  // namespace

TEST(DevSection, MadeOnlyInDeveloperMode) {
    {
        Window off(false);
        off.make();
        EXPECT_EQ(off.dev(), nullptr);
        EXPECT_FALSE(off.window->findChild<gui::surfaces::CollapsibleSection*>(QStringLiteral("devSection")));
        // The pulse outside developer mode does nothing and raises nothing.
        off.window->developer()->toast(*off.window, QStringLiteral("hello"), true);
        EXPECT_EQ(off.dev(), nullptr);
    }
    Window on(true);
    on.make();
    ASSERT_NE(on.dev(), nullptr);
    auto* section = on.dev()->section();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(on.window->findChild<gui::surfaces::CollapsibleSection*>(QStringLiteral("devSection")), section);
    EXPECT_FALSE(section->is_expanded());
    // Filed under About & advanced.
    auto* page = on.window->settings_page();
    ASSERT_NE(page, nullptr);
    const auto& advanced = page->settings_cat_sections[QStringLiteral("advanced")];
    EXPECT_NE(std::find(advanced.begin(), advanced.end(), section), advanced.end());
    // The frame, then one subheader per family in page order.
    EXPECT_TRUE(section->findChild<QLabel*>(QStringLiteral("devWarning"))->text().contains("ZUVEVE_DEV=1"));
    EXPECT_EQ(section->findChild<QLineEdit*>(QStringLiteral("devSearch"))->placeholderText(),
              QStringLiteral("Search the developer menu"));
    const auto& groups = on.dev()->page()->search_groups();
    ASSERT_EQ(groups.size(), catalogue().size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].text, catalogue()[i].title);
        ASSERT_TRUE(groups[i].header);
        EXPECT_EQ(groups[i].header->text(), catalogue()[i].title);
        ASSERT_EQ(groups[i].grids.size(), 1u);
        EXPECT_EQ(groups[i].grids[0].buttons.size(), catalogue()[i].rows.size());
    }
}

TEST(DevSection, ABuildWithoutItHasNoSectionAndNoActions) {
    Window w;
    w.frame.developer_section = nullptr;
    test::LogCapture log;
    w.make();
    ASSERT_NE(w.window->settings_page(), nullptr);
    EXPECT_EQ(w.dev(), nullptr);
    EXPECT_FALSE(w.window->findChild<gui::surfaces::CollapsibleSection*>(QStringLiteral("devSection")));
    w.window->run_dev_action("_dev_busy_status");
    EXPECT_EQ(log.infos("Developer action _dev_busy_status is not available"), 1);
    EXPECT_EQ(log.infos("not available outside developer mode"), 0);
}

TEST(DevSection, ARenderFailureIsLoggedAndSettingsGoesOn) {
    struct Failing : DeveloperTools {
        gui::surfaces::CollapsibleSection* build_section(Dashboard&, const QString&, QWidget*) override {
            throw std::runtime_error("no grid today");
        }
    } failing;
    Window w;
    w.frame.developer_section = &failing;
    test::LogCapture log;
    w.make();
    EXPECT_EQ(log.infos("dev section render skipped: no grid today"), 1);
    ASSERT_NE(w.window->settings_page(), nullptr);
    EXPECT_FALSE(w.window->findChild<gui::surfaces::CollapsibleSection*>(QStringLiteral("devSection")));
}

TEST(DevSection, TheSettingsPageGivesItsWidthToTheGrids) {
    struct Measured : DeveloperTools {
        std::vector<int> widths;
        int reflow_columns(Dashboard& d, int avail) override {
            widths.push_back(avail);
            return DeveloperTools::reflow_columns(d, avail);
        }
    } measured;
    Window w;
    w.frame.developer_section = &measured;
    const std::vector<int>& widths = measured.widths;
    w.make();
    w.window->resize(1200, 800);
    w.window->show();
    ASSERT_TRUE(w.window->switch_to_tab(QStringLiteral("Settings")));
    auto* page = w.window->settings_page();
    page->settings_root->resize(1100, 700);
    page->reflow_settings_nav();
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths.back(), page->settings_scroll->viewport()->width() - 24);
    const int widest = w.dev()->page()->widest_button();
    EXPECT_EQ(w.dev()->page()->grid_columns(), widths.back() < 2 * widest + kGridHSpacing ? 1 : 2);
}

TEST(DevBackend, WhatTheLineSays) {
    const QString prod = dev_backend_prod(), staging = dev_backend_staging();
    ASSERT_TRUE(prod.startsWith("https://"));
    ASSERT_NE(prod, staging);
    struct Case {
        QString stored, word;
    };
    const Case cases[] = {
        {"", "PRODUCTION"},
        {"   ", "PRODUCTION"},
        {prod, "PRODUCTION"},
        {staging, "STAGING"},
        {"  " + staging + " ", "STAGING"},
        {"https://own.example.test", "https://own.example.test"},
        {" http://127.0.0.1:8787 ", "http://127.0.0.1:8787"},
        // Stored by hand and not an address the clients may use: production.
        {"http://backend.example.test", "PRODUCTION"},
        {"https://me:pw@own.example.test", "PRODUCTION"},
        {"not an address", "PRODUCTION"},
    };
    Window w;
    w.make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const QString html = backend_status_html(backend_in_force(c.stored));
        EXPECT_TRUE(html.startsWith("Currently calling: <b")) << html.toStdString();
        EXPECT_TRUE(html.contains(">" + c.word + "</b>")) << html.toStdString();
        settings::zuveve_backend_url.set(w.config, c.stored.toStdString());
        w.dev()->refresh_dev_backend_status();
        EXPECT_EQ(w.status(), html);
    }
    EXPECT_TRUE(backend_status_html(staging).contains("#F2C230"));
    EXPECT_TRUE(backend_status_html(prod).contains("#3ddc97"));
    EXPECT_TRUE(backend_status_html("https://own.example.test").contains("#5ee7e7"));
}

TEST(DevBackend, EachWayOfSwitchingWritesAndRebuildsTheModelClients) {
    Window w;
    settings::auth_mode.set(w.config, "byok");
    w.make(ai::make_engine);
    auto engine = std::dynamic_pointer_cast<ai::AIEngine>(w.window->get_ai());
    ASSERT_TRUE(engine);
    auto* field = w.dev()->backend_input();
    auto* section = w.dev()->section();
    const auto base = [&engine]() -> std::string {
        const auto client = engine->get_client();
        return client ? client->base_url() : std::string("none");
    };

    // The override field, on finishing an edit: trimmed, written, the
    // cached client dropped.
    field->setText(QStringLiteral("  http://127.0.0.1:9/  "));
    emit field->editingFinished();
    EXPECT_EQ(w.stored(), "http://127.0.0.1:9/");
    EXPECT_EQ(base(), "http://127.0.0.1:9");
    EXPECT_TRUE(w.status().contains(">http://127.0.0.1:9/</b>"));

    button_labelled(section, QString::fromLatin1(kUseStaging))->click();
    EXPECT_EQ(QString::fromStdString(w.stored()), dev_backend_staging());
    EXPECT_EQ(field->text(), dev_backend_staging());
    EXPECT_TRUE(w.status().contains(">STAGING</b>"));
    EXPECT_EQ(QString::fromStdString(base()), dev_backend_staging());
    EXPECT_EQ(w.toast(), std::make_pair(std::string("warning"), std::string(kSwitchedStaging)));

    button_labelled(section, QString::fromLatin1(kUseProduction))->click();
    EXPECT_EQ(w.stored(), "");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(w.status().contains(">PRODUCTION</b>"));
    EXPECT_EQ(base(), "none");  // own-key mode without a key: no client
    EXPECT_EQ(w.toast(), std::make_pair(std::string("success"), std::string(kSwitchedProduction)));
}

TEST(DevBackend, AnAddressTheClientsMayNotUseIsRefused) {
    Window w;
    settings::auth_mode.set(w.config, "byok");
    w.make(ai::make_engine);
    auto engine = std::dynamic_pointer_cast<ai::AIEngine>(w.window->get_ai());
    ASSERT_TRUE(engine);
    auto* field = w.dev()->backend_input();
    field->setText(QStringLiteral("http://127.0.0.1:9"));
    emit field->editingFinished();
    const auto before = engine->get_client();
    ASSERT_TRUE(before);
    for (const char* bad : {"http://backend.example.test", "https://me@backend.example.test", "ftp://x.example.test",
                            "backend.example.test"}) {
        SCOPED_TRACE(bad);
        field->setText(QString::fromLatin1(bad));
        emit field->editingFinished();
        EXPECT_EQ(w.stored(), "http://127.0.0.1:9");
        EXPECT_EQ(w.toast(), std::make_pair(std::string("warning"), std::string(kOverrideRefused)));
        EXPECT_EQ(engine->get_client(), before);  // nothing rebuilt
    }
    // Emptying the field is production, without a toast of its own.
    const std::size_t refusals = w.ui.toasts.size();
    EXPECT_EQ(refusals, 4u);
    field->clear();
    emit field->editingFinished();
    EXPECT_EQ(w.stored(), "");
    EXPECT_TRUE(w.status().contains(">PRODUCTION</b>"));
    EXPECT_EQ(w.ui.toasts.size(), refusals);
}

TEST(DevPulse, ThreeSecondsInColourThenTheBackendLineAgain) {
    Window w;
    w.make();
    DevTools* dev = w.dev();
    const QString line = w.status();
    w.window->developer()->toast(*w.window, QStringLiteral("Rhythm refreshed"), false);
    EXPECT_EQ(w.status(), QStringLiteral("Rhythm refreshed"));
    EXPECT_EQ(dev->backend_status()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dev->backend_status()->styleSheet().contains(QLatin1String(kPulseColour)));
    ASSERT_TRUE(dev->pulse_timer());
    EXPECT_TRUE(dev->pulse_timer()->isActive());
    EXPECT_TRUE(dev->pulse_timer()->isSingleShot());
    EXPECT_EQ(dev->pulse_timer()->interval(), DEV_TOAST_MS);

    dev->dev_toast(QStringLiteral("It broke"), true);
    EXPECT_TRUE(dev->backend_status()->styleSheet().contains(QLatin1String(kPulseErrorColour)));
    // The override changed meanwhile: the line comes back rewritten.
    settings::zuveve_backend_url.set(w.config, dev_backend_staging().toStdString());
    dev->pulse_timer()->start(1);
    QTest::qWait(30);
    EXPECT_NE(w.status(), line);
    EXPECT_TRUE(w.status().contains(">STAGING</b>"));
    EXPECT_TRUE(dev->backend_status()->styleSheet().contains(QLatin1String(kStatusColour)));
}

TEST(DevResult, RedTitleForAnErrorAndCopyTakesTheWholeMessage) {
    QString long_message;
    for (int i = 0; i < 400; ++i) long_message += QStringLiteral("line %1 of a long readout\n").arg(i);
    test::FakeUiPorts ui;
    DevResultDialog ok(QStringLiteral("Planning brief"), QStringLiteral("short"), false, ui);
    EXPECT_EQ(ok.header()->text(), QStringLiteral("\u2713 Planning brief"));
    EXPECT_TRUE(ok.header()->styleSheet().contains(QLatin1String(kResultOkColour)));
    EXPECT_EQ(ok.windowTitle(), QStringLiteral("Planning brief"));
    EXPECT_GE(ok.minimumWidth(), 600);
    EXPECT_GE(ok.minimumHeight(), 360);
    EXPECT_TRUE(ok.box()->isReadOnly());
    EXPECT_FALSE(ok.error());

    DevResultDialog bad(QStringLiteral("It failed"), long_message, true, ui);
    EXPECT_EQ(bad.header()->text(), QStringLiteral("It failed"));
    EXPECT_TRUE(bad.header()->styleSheet().contains(QLatin1String(kResultErrorColour)));
    EXPECT_TRUE(bad.error());
    EXPECT_EQ(bad.message(), long_message);
    bad.show();
    bad.copy_button()->click();
    ASSERT_EQ(ui.copied.size(), 1u);
    EXPECT_EQ(ui.copied[0], std::make_pair(long_message, false)) << "the whole message, not marked secret";
    EXPECT_TRUE(bad.isVisible());  // Copy leaves the dialog open
    bad.close_button()->click();
    EXPECT_FALSE(bad.isVisible());
}

TEST(DevResult, AResultIsRunThroughTheWindowsPorts) {
    Window w;
    w.make();
    QString header, shown;
    w.ui.dialog_with = [&](QDialog& d) {
        if (auto* r = qobject_cast<DevResultDialog*>(&d)) {
            header = r->header()->text();
            shown = r->box()->toPlainText();
        }
        return int(QDialog::Accepted);
    };
    w.dev()->dev_result(QStringLiteral("Probe"), QStringLiteral("all fine"));
    w.window->developer()->result(*w.window, QStringLiteral("Other probe"), QStringLiteral("it broke"), true);
    EXPECT_EQ(w.ui.dialogs, (std::vector<QString>{QStringLiteral("Probe"), QStringLiteral("Other probe")}));
    EXPECT_EQ(header, QStringLiteral("Other probe"));
    EXPECT_EQ(shown, QStringLiteral("it broke"));
}

TEST(DevThreads, WorkRunsOnANamedThreadAndComesBackOnTheGuiThread) {
    Window w;
    w.make();
    DevTools* dev = w.dev();
    test::DevResults results{w.ui};
    std::atomic<bool> off_gui{false};
    QString name;
    bool back_on_gui = false;
    dev->off_main("dev-probe", [&]() -> std::function<void()> {
        off_gui = QThread::currentThread() != qApp->thread();
        name = QThread::currentThread()->objectName();
        return [&] { back_on_gui = QThread::currentThread() == qApp->thread(); };
    });
    ASSERT_TRUE(dev->wait_for_workers(5000));
    QTRY_VERIFY_WITH_TIMEOUT(back_on_gui, 2000);
    EXPECT_TRUE(off_gui);
    EXPECT_EQ(name, QStringLiteral("dev-probe"));
    EXPECT_TRUE(results.shown().empty());

    // A throw is said as an error result titled with the thread's name.
    dev->off_main("dev-probe-fails", []() -> std::function<void()> { throw std::runtime_error("no socket"); });
    ASSERT_TRUE(dev->wait_for_workers(5000));
    QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(results.shown().size()), 1, 2000);
    EXPECT_EQ(results.last().title, QStringLiteral("dev-probe-fails"));
    EXPECT_EQ(results.last().message, QStringLiteral("It failed: no socket"));
    EXPECT_TRUE(results.last().error);

    // The controller gone before the work ends: the answer is dropped.
    std::atomic<bool> release{false};
    bool ran = false;
    dev->off_main("dev-probe-late", [&]() -> std::function<void()> {
        while (!release) QThread::msleep(5);
        return [&ran] { ran = true; };
    });
    std::thread([&release] {
        QThread::msleep(50);
        release = true;
    }).detach();
    delete dev;
    QTest::qWait(150);
    EXPECT_FALSE(ran);
}

TEST(DevRows, AButtonWhoseOwnerIsMissingIsDisabledUntilItArrives) {
    Window w;
    w.make();
    DevTools* dev = w.dev();
    test::DevResults results{w.ui};
    auto* button = button_labelled(dev->section(), QStringLiteral("Planning: show the brief as text"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->toolTip().endsWith(QStringLiteral("Its owner is not wired into this window yet.")));
    // The searched words stay the row's own.
    const auto entries = dev->page()->search_entries();
    const auto it = std::find_if(entries.begin(), entries.end(), [button](const auto& e) { return e.first == button; });
    ASSERT_NE(it, entries.end());
    EXPECT_FALSE(it->second.contains(QStringLiteral("not wired into this window")));

    // The planning side fills its action after the window is built; the
    // next opening of the section finds it.
    int briefs = 0;
    w.window->developer()->add_action("_dev_plan_brief", [&briefs](Dashboard& d) {
        ++briefs;
        d.developer()->result(d, QStringLiteral("Planning brief"), QStringLiteral("the brief"), false);
    });
    dev->section()->setExpanded(true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->toolTip().contains(QStringLiteral("Its owner is not wired into this window yet.")));
    button->click();
    EXPECT_EQ(briefs, 1);
    ASSERT_EQ(results.shown().size(), 1u);
    EXPECT_EQ(results.last().title, QStringLiteral("Planning brief"));
}

TEST(DevRows, TheClaudeChecksReportThroughTheResultDialog) {
    Window w;
    w.make();
    test::DevResults results{w.ui};
    // The card's own set-up makes Claude Desktop's client (in this test's
    // configuration and the fake key store) and shows its lines; the bridge
    // check says there is no pretend app to give it a key.
    EXPECT_TRUE(w.dev()->run_handler("_dev_claude_desktop_lines"));
    ASSERT_EQ(results.shown().size(), 1u);
    EXPECT_EQ(results.last().title, QStringLiteral("Claude Desktop setup"));
    EXPECT_FALSE(results.last().error);
    EXPECT_TRUE(results.last().message.contains(QStringLiteral("mcpServers"))) << results.last().message.toStdString();
    EXPECT_TRUE(w.dev()->run_handler("_dev_check_bridge"));
    ASSERT_EQ(results.shown().size(), 2u);
    EXPECT_TRUE(results.last().error);
    EXPECT_TRUE(results.last().message.startsWith(QStringLiteral("No pretend app: ")))
        << results.last().message.toStdString();
    for (const char* name : {"_dev_claude_pair_card", "_dev_claude_open_bundle"})
        EXPECT_TRUE(w.dev()->has_handler(name));
}

TEST(DevRows, ThePalettesActionsGoToTheHandlersByName) {
    test::LogCapture log;
    {
        Window off(false);
        off.make();
        for (const char* name : {"_dev_roadmap_focus_tokens", "_dev_busy_status", "_dev_immersion_status"}) {
            ASSERT_TRUE(off.window->developer()->action(name)) << name;
            off.window->run_dev_action(name);
        }
        EXPECT_EQ(log.infos("not available outside developer mode"), 3);
    }
    // In developer mode an action whose handler is missing says so once
    // instead of going round in a circle.
    Window on;
    on.make();
    const bool here = on.dev()->has_handler("_dev_busy_status");
    const int before = log.infos("Developer action _dev_busy_status is not available");
    on.window->run_dev_action("_dev_busy_status");
    if (!here) {
        EXPECT_EQ(log.infos("Developer action _dev_busy_status is not available"), before + 1);
    }
}
