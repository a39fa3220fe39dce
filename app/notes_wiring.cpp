#include "notes_wiring.h"

#include <QLabel>
#include <exception>
#include <string>
#include <typeinfo>

#include "core/log.h"
#include "core/shell_services.h"
#include "core/slot_census.h"
#include "data/notes_store.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"

namespace orvane::app {

using gui::dashboard::Dashboard;
using gui::notes_tab::NotesPanel;

namespace {

QWidget* notes_fallback() {
    auto* label = new QLabel(QStringLiteral("Notes couldn't load. Restart Orvane to retry."));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

gui::dashboard::PageBuilder notes_page(ConfigManager* config, NotesStore* store, UsageTrack track) {
    return [config, store, track = std::move(track)](Dashboard& window) -> QWidget* {
        if (!store) {
            log::warningf("Notes tab build failed: %s", std::string("no notes store"));
            return notes_fallback();
        }
        try {
            gui::notes_tab::NotesPanelServices services;
            services.track = [config, track](const QString& event) {
                if (track) track(event.toStdString(), config);
            };
            if (const QString key = gui::shortcuts::pretty_for("dictation_hotkey", config); !key.isEmpty())
                services.dictation_key = key;
            // The tab's sync status line, left-aligned; the panel places it.
            QWidget* line = nullptr;
            try {
                line = window.frame().sync().make_tab_sync_line(window, QStringLiteral("left"));
                if (!line) log::info("notes: sync line skipped: no sync status line");
            } catch (const std::exception& e) {
                log::infof("notes: sync line skipped: %s", std::string(e.what()));
                line = nullptr;
            }
            wiring::note("NotesPanelServices", services);
            auto* panel = new NotesPanel(window.ui(), store, std::move(services), line);
            panel->setObjectName(QStringLiteral("notesPanel"));
            return panel;
        } catch (const std::exception& e) {
            log::warningf("Notes tab build failed: %s", std::string(typeid(e).name()));
            return notes_fallback();
        }
    };
}

NotesPanel* notes_panel_of(Dashboard& window) { return window.findChild<NotesPanel*>(); }

}  // namespace orvane::app
