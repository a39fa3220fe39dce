// The program's own look for a screenshot program: its fonts, the accent,
// the application stylesheet composed from the configuration and the
// drop-downs' see-through list windows and the rounded windows' shapes on
// a desktop without a compositor (the screenshot displays have none), as
// the start-up applies them before the first window.
#pragma once

#include <QApplication>

#include "core/config_manager.h"
#include "gui/theme/palettes.h"
#include "gui/theme/popup_frames.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/surface_shape.h"
#include "gui/theme/typography.h"

namespace orvane::test::shots {

inline void product_look(QApplication& app, ConfigManager& config) {
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config, &app);
    gui::theme::install_popup_frame_filter();
    gui::theme::surface_shape::install(&app);
}

}  // namespace orvane::test::shots
