// Screenshots of the notes beside settings that disagree, on a private X
// display with openbox, in <build>/screenshots: notes-settings.png (a red
// note with its jump button and an amber note in a Settings section) and
// notes-quiet-menu.png (the header's Quiet menu with the note under Focus
// nudges and the line on the blocks that still apply).  Exits 77 (skipped)
// where Xvfb or openbox is missing.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <cstdio>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/rule_words.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/settings_services.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/pause_controls.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "monitor/quieting.h"
#include "monitor/setting_conflicts.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace surf = orvane::gui::surfaces;
namespace shots = orvane::test::shots;

surf::CollapsibleSection* notes_shot_section(const QString& title, QWidget* parent) {
    return new surf::CollapsibleSection(
        title, parent, surf::CollapsibleOptions{.expanded = true, .accent = QString::fromLatin1(gs::kSectionAccent)});
}

// The controls of NUDGES & BLOCKING and AI BEHAVIOR that carry notes, in
// stand-in sections, with their slots placed as the sections place them.
gs::SettingsServices notes_shot_services(ConfigManager& config, gs::SettingConflictNotes& notes) {
    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    s.hooks.setting_conflict_slot = [&notes](const QStringList& anchors) -> QWidget* {
        return notes.setting_conflict_slot(anchors);
    };
    s.hooks.register_setting_target = [&notes](const QString& anchor, QWidget* control) {
        notes.register_setting_target(anchor, control, QString::fromLatin1(gs::PAGE_SETTINGS));
    };
    s.sections[QStringLiteral("NUDGES & BLOCKING")] = [](gs::SettingsPage& page, QWidget* p) {
        auto* sec = notes_shot_section(QStringLiteral("NUDGES & BLOCKING"), p);
        auto* enforce = new QCheckBox(QStringLiteral("Auto-enforce: close an app I keep drifting back to"));
        enforce->setChecked(true);
        sec->addWidget(enforce);
        sec->addWidget(page.setting_conflict_slot({QStringLiteral("settings.auto_enforce")}));
        page.register_setting_target(QStringLiteral("settings.auto_enforce"), enforce);
        auto* warn_row = new QLabel(QString::fromUtf8(rule_words::WARN_AFTER) + QStringLiteral(":  5 min"));
        auto* close_row = new QLabel(QString::fromUtf8(rule_words::CLOSE_AFTER) + QStringLiteral(":  10 min"));
        sec->addWidget(warn_row);
        sec->addWidget(close_row);
        auto* pointer = new QLabel(QString::fromUtf8(rule_words::PER_APP_POINTER));
        pointer->setWordWrap(true);
        pointer->setProperty("muted", true);
        sec->addWidget(pointer);
        return sec;
    };
    s.sections[QStringLiteral("AI BEHAVIOR")] = [](gs::SettingsPage& page, QWidget* p) {
        auto* sec = notes_shot_section(QStringLiteral("AI BEHAVIOR"), p);
        auto* vision = new QCheckBox(QStringLiteral("Vision chat: let the companion see your screen when you ask"));
        vision->setChecked(true);
        sec->addWidget(vision);
        sec->addWidget(page.setting_conflict_slot({QStringLiteral("settings.vision_chat")}));
        page.register_setting_target(QStringLiteral("settings.vision_chat"), vision);
        return sec;
    };
    return s;
}

void notes_shot_surface(QWidget* page) {
    page->setObjectName(QStringLiteral("settingsPage"));
    gui::theme::palettes::set_stylesheet(
        page, QStringLiteral("QWidget#settingsPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    page->setAttribute(Qt::WA_StyledBackground, true);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("notes-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "notes")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    // Auto-enforce on with Focus nudges off for good (red), vision chat on
    // with screenshots kept local (amber); the other kinds quiet for a
    // while, so everything is quiet and the blocks still close.
    config.set({"settings", "auto_enforce_enabled"}, true);
    config.set({"settings", "cloud_screenshot_analysis_enabled"}, false);
    quiet::set_muted(config, quiet::NUDGES, true);
    for (const char* type : {quiet::REMINDERS, quiet::SELF_CARE, quiet::LEARNING, quiet::PROACTIVE})
        quiet::mute_for(config, type, 90);

    {
        gs::NotesServices n;
        n.config = &config;
        n.find = [](const ConfigManager& c) { return setting_conflicts::find_setting_conflicts(c); };
        n.everything_quiet = [](ConfigManager& c) { return quiet::everything_quiet(c); };
        gs::SettingConflictNotes notes(std::move(n));
        gs::SettingsPage page(notes_shot_services(config, notes));
        notes.services().settings_page = [&page] { return &page; };
        QWidget* root = page.make_settings_tab();
        notes_shot_surface(root);
        root->resize(1100, 720);
        root->move(20, 20);
        root->show();
        shots::settle(400);
        for (auto& entry : page.settings_sections)
            if (entry.section) entry.section->setExpanded(true);
        notes.refresh_setting_conflicts();
        shots::settle(600);
        if (notes.slot_count() != 2 ||
            !gs::SettingConflictNotes::slot_is_showing(notes.slot_for({QStringLiteral("settings.auto_enforce")})) ||
            !gs::SettingConflictNotes::slot_is_showing(notes.slot_for({QStringLiteral("settings.vision_chat")}))) {
            std::printf("the Settings notes did not show\n");
            ++shots::failures();
        }
        shots::save_window(root, QStringLiteral("notes-settings"));
        delete root;
    }

    {
        gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
        window.move(20, 20);
        window.resize(1280, 760);
        window.show_and_raise();
        shots::settle(900);
        gui::dashboard::PauseControls& pause = window.pause();
        pause._refresh_dnd_button();
        QWidget* focus = window.header_parts().dnd_btn;
        const QPoint under = focus ? focus->mapToGlobal(QPoint(0, focus->height())) : QPoint(600, 80);
        QMenu* menu = pause.build_quiet_menu();
        menu->popup(under);
        shots::settle(600);
        gs::SettingConflictNotes* notes = window.setting_notes();
        if (!gs::SettingConflictNotes::slot_is_showing(notes->slot_for({QStringLiteral("quiet.nudges")})) ||
            !notes->quiet_blocks_action() || !notes->quiet_blocks_action()->isVisible()) {
            std::printf("the Quiet menu's note or its blocks line did not show\n");
            ++shots::failures();
        }
        const QRect area = menu->frameGeometry().adjusted(-6, -6, 6, 6);
        shots::save_area(area, QStringLiteral("notes-quiet-menu"));
        menu->close();
        delete menu;
        shots::settle(200);
    }
    return shots::finish("notes");
}
