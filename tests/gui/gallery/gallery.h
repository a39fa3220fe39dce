// Pages of the gallery program.
#pragma once

#include <QString>

class QWidget;

namespace orvane {
class ConfigManager;
}

namespace orvane::gallery {

// Saves what a window shows as <folder>/<name>.png.
class Shots {
public:
    explicit Shots(QString folder) : folder_(std::move(folder)) {}
    // Shows the window, lets it settle, grabs and saves it.
    void window(QWidget* w, const QString& name);
    // Grabs an area of the screen (for windows of their own, such as
    // capsules) and saves it.
    void screen_area(int x, int y, int width, int height, const QString& name);
    int count() const { return count_; }
    int failures() const { return failures_; }

private:
    void save(const class QPixmap& pixmap, const QString& name);
    QString folder_;
    int count_ = 0;
    int failures_ = 0;
};

// Lets queued events and animations run for about `ms` milliseconds.
void settle(int ms);

// The styled standard widgets in teal, rose and high contrast.
void styled_widgets(ConfigManager& config, Shots& shots);
// The surfaces added later (icons, marks, toasts, capsules).
void more_pages(ConfigManager& config, Shots& shots);

}  // namespace orvane::gallery
