// The small "?" marker that opens a page's explainer: amber while its help
// has not been read, grey once it has.  A transparent button, no circle.
#pragma once

#include <QPushButton>
#include <QString>

namespace orvane::gui::sidebar {

inline constexpr char kHelpDotTooltip[] = "What is this?";
inline constexpr char kHelpDotDescription[] = "Opens a short explainer for this tab.";

class HelpDot : public QPushButton {
    Q_OBJECT
public:
    explicit HelpDot(int diameter = 18, const QString& tooltip = QString::fromLatin1(kHelpDotTooltip),
                     QWidget* parent = nullptr);
    // Read (grey) or unread (amber).
    void set_seen(bool seen);
    bool is_seen() const { return seen_; }
    int diameter() const { return diameter_; }

private:
    void restyle();
    int diameter_;
    bool seen_ = true;
};

}  // namespace orvane::gui::sidebar
