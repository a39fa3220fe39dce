// A screenshot of the reminder detection tester on a private X display with
// openbox, in <build>/screenshots: the window over the main window after a
// travel-aware sentence went through a scripted engine, the verdict on top
// and the whole answer below (dev-reminder-tester.png).  Exits 77 (skipped)
// where Xvfb or openbox is missing.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdio>
#include <memory>

#include "ai/ai_engine.h"
#include "ai/scripted_provider.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/developer_frame.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/reminder_tester.h"

namespace {

using namespace orvane;
namespace dev = orvane::gui::dev_tools;
namespace shots = orvane::test::shots;

void check(bool ok, const char* what) {
    if (ok) return;
    std::printf("check failed: %s\n", what);
    ++shots::failures();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("reminder-tester-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1200x800x24", "reminder tester")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    settings::dev_mode.set(config, true);

    auto provider = std::make_shared<test::ScriptedProvider>();
    ai::EngineOptions o;
    o.vendor_base_url = "http://127.0.0.1:9";
    o.hosted_token = [] { return std::string(); };
    o.cloud_provider = test::ScriptedProvider::into(provider);
    auto engine = std::make_shared<ai::AIEngine>(config, o);
    // Tomorrow 16:00, thirty minutes away.
    const QDateTime appointment(QDate::currentDate().addDays(1), QTime(16, 0));
    provider->answer("reminder", json{{"is_reminder", true},
                                      {"is_travel_aware", true},
                                      {"content", "dentist"},
                                      {"fire_at_iso", appointment.addSecs(-3600).toString(Qt::ISODate).toStdString()},
                                      {"appointment_at_iso", appointment.toString(Qt::ISODate).toStdString()},
                                      {"travel_minutes", 30},
                                      {"prep_buffer_minutes", 0},
                                      {"confidence", 0.92},
                                      {"interpretation", "dentist appointment tomorrow at 4pm, 30 minutes away"}});

    orvane::test::DeveloperFrame frame;
    gui::dashboard::Dashboard window(orvane::test::program_ports(), frame, &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.resize(1100, 720);
    window.show_and_raise();
    shots::settle(300);

    dev::ReminderTesterServices s;
    s.detect = [engine](const std::string& text) { return engine->detect_reminder_in_text(text); };
    s.run_on_main = [&window](std::function<void()> fn) { window.run_on_main(std::move(fn)); };
    auto* tester = new dev::ReminderTester(std::move(s), &window);
    tester->setAttribute(Qt::WA_DeleteOnClose);
    tester->show();
    tester->raise();
    tester->activateWindow();
    shots::settle(300);
    tester->quick_buttons().front()->click();
    tester->run_test();
    check(tester->wait_for_tests(10000), "the test never answered");
    shots::settle(400);
    check(tester->summary()->text().startsWith(QStringLiteral("TRAVEL-AWARE REMINDER")), "no travel-aware verdict");
    check(tester->raw()->toPlainText().contains(QStringLiteral("\"travel_minutes\": 30")), "no raw answer");
    shots::save_window(tester, QStringLiteral("dev-reminder-tester"));
    tester->close();
    return shots::finish("reminder tester");
}
