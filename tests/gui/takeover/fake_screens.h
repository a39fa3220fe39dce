// The three offscreen screens (left 1920x1080, right 1366x768 to its right,
// and "mirror", which overlaps left) seen through the takeover's screen
// seam, with usable areas the test chooses and a pretend cursor.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <map>
#include <vector>

#include "gui/nudges/takeover/overlay_fit.h"

namespace orvane::test {

inline QScreen* screen_named(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name) return s;
    return nullptr;
}

class FakeScreens {
public:
    FakeScreens() {
        left = screen_named("left");
        right = screen_named("right");
        mirror = screen_named("mirror");
        list = {left, right};
        cursor = left;
        primary = left;
        gui::overlay_fit::install_screen_seam({
            .screens = [this] { return list; },
            .usable = [this](QScreen* s) {
                const auto it = usable.find(s);
                return it == usable.end() ? s->geometry() : it->second;
            },
            .under_cursor = [this] { return cursor; },
            .primary = [this] { return primary; },
        });
    }
    ~FakeScreens() {
        gui::overlay_fit::reset_screen_seam();
        gui::overlay_fit::force_height(0);
        gui::overlay_fit::force_rect(std::nullopt);
        gui::overlay_fit::force_screen(nullptr);
    }
    FakeScreens(const FakeScreens&) = delete;
    FakeScreens& operator=(const FakeScreens&) = delete;

    QScreen* left = nullptr;
    QScreen* right = nullptr;
    QScreen* mirror = nullptr;
    std::vector<QScreen*> list;
    std::map<QScreen*, QRect> usable;
    QScreen* cursor = nullptr;
    QScreen* primary = nullptr;
};

}  // namespace orvane::test
