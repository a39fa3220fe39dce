// Screenshots of the Focus & wellbeing category of the Settings page on a
// private X display with openbox, in <build>/screenshots: its four sections
// open with self-care switched off and its reminders greyed
// (settings-focus-open.png, the whole column), and VOICE INPUT with the
// custom dictation instruction showing (settings-voice-custom.png).  Exits
// 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <cstdio>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "dictation/microphones.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/preferences/settings/focus_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace shots = orvane::test::shots;

void focus_shots_surface(QWidget* page) {
    page->setObjectName(QStringLiteral("settingsPage"));
    gui::theme::palettes::set_stylesheet(
        page, QStringLiteral("QWidget#settingsPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    page->setAttribute(Qt::WA_StyledBackground, true);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("focus-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x3600x24", "focus settings")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    config.set({"settings", "self_care_enabled"}, false);
    config.set({"settings", "self_care_posture_minutes"}, 25);
    config.set({"settings", "mic_device_name"}, "USB Headset");
    shots::product_look(app, config);

    gs::FocusWindow w;
    w.list_input_devices = [] {
        return std::vector<dictation::InputDevice>{{3, "USB Headset"}, {7, "Laptop Microphone"}};
    };
    w.show_helm = [] {};
    w.on_whisper_model_changed = [](QComboBox*) {};
    w.open_dictionary_window = [](DictationDictionary&, QWidget*) {};
    w.show_history_popup = [](DictationHistory&, QWidget*) -> QWidget* { return nullptr; };
    orvane::test::FakeUiPorts ui;
    auto* focus = new gs::FocusSettings(ui, std::move(w));
    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    s.shell.switch_to_tab = [](const QString&) { return true; };
    focus->install(s);
    gs::SettingsPage page(std::move(s));
    focus->setParent(&page);
    QWidget* root = page.make_settings_tab();
    focus_shots_surface(root);
    root->move(20, 20);
    root->resize(1280, 900);
    root->show();
    shots::settle(200);
    if (!page.open_settings_category(QStringLiteral("focus"))) {
        std::printf("the Focus & wellbeing category did not open\n");
        ++shots::failures();
    }
    shots::settle(400);

    const auto& c = focus->controls();
    for (const auto& section : page.settings_cat_sections["focus"]) section->setExpanded(true);
    for (int i = 0; i < 100 && focus->mic_listings() == 0; ++i) shots::settle(20);
    shots::settle(600);
    if (c.microphone->currentText() != QStringLiteral("USB Headset")) {
        std::printf("the saved microphone is not selected\n");
        ++shots::failures();
    }
    for (const auto& dependent : focus->self_care_children())
        if (dependent && dependent->isEnabled()) {
            std::printf("a self-care reminder is not greyed\n");
            ++shots::failures();
            break;
        }
    root->resize(1280, page.settings_column->sizeHint().height() + 260);
    shots::settle(600);
    shots::save_window(root, QStringLiteral("settings-focus-open"));

    for (const auto& section : page.settings_cat_sections["focus"])
        section->setExpanded(section->header()->text().contains(QLatin1String("VOICE")));
    c.dictation_style->setCurrentIndex(c.dictation_style->findData(QStringLiteral("custom")));
    c.custom_instruction->setText(QStringLiteral("Keep it short and friendly, and turn lists into bullet points"));
    root->resize(1280, 900);
    shots::settle(600);
    if (c.custom_instruction->isHidden()) {
        std::printf("the custom instruction row is not shown\n");
        ++shots::failures();
    }
    page.settings_scroll->ensureWidgetVisible(c.custom_instruction, 0, 160);
    shots::settle(400);
    shots::save_window(root, QStringLiteral("settings-voice-custom"));
    delete root;
    return shots::finish("focus settings");
}
