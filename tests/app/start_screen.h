// What the whole-program walks of the start look for on screen: the start's
// windows by kind (shown top-level windows, Start your day inside the main
// window, the usage question by its title) and a picture of the whole
// screen.  GUI thread only.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

#include "fakes/screenshots.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/whats_new/changelog_dialog.h"

namespace orvane::test::start_screen {

// The first top-level window of that kind that is shown.
template <class T>
T* shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

inline gui::dashboard::Dashboard* window() { return shown<gui::dashboard::Dashboard>(); }

// Start your day, shown in the main window.
inline gui::daily_mission::MissionForm* day_form() {
    gui::dashboard::Dashboard* w = window();
    if (!w) return nullptr;
    for (auto* f : w->findChildren<gui::daily_mission::MissionForm*>())
        if (f->isVisible()) return f;
    return nullptr;
}

inline gui::whats_new::ChangelogDialog* whats_new() { return shown<gui::whats_new::ChangelogDialog>(); }
inline gui::chat::ChatWidget* companion() { return shown<gui::chat::ChatWidget>(); }

// "Help improve Orvane?", the question about usage counts.
inline gui::controls::MessageDialog* usage_box() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<gui::controls::MessageDialog*>(w);
            b && b->isVisible() && b->windowTitle() == "Help improve Orvane?")
            return b;
    return nullptr;
}

// The whole screen as it is now, into the screenshot folder.
inline void shot(const QString& name) {
    if (QScreen* s = QGuiApplication::primaryScreen()) shots::save_area(s->geometry(), name);
}

}  // namespace orvane::test::start_screen
