// "All features": the header's pop-out panel that lists the catalogue under
// a search field, each feature with an Open button that goes straight to
// it.  Built fresh at every opening over the main window, run modally, and
// it keeps nothing.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "gui/window/dashboard/neighbours.h"
#include "gui/window/features_directory/catalogue.h"
#include "gui/toolkit/surfaces/panel.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::gui::features_directory {

inline constexpr char kTitle[] = "All features";
inline constexpr char kSubtitle[] = "Everything in one place. Search, or click Open to jump straight to a feature.";
inline constexpr char kPlaceholder[] = "Search features\u2026  (e.g. \"block\", \"dictate\", \"deck\")";
inline constexpr char kOpen[] = "Open  \u2192";
inline constexpr char kClose[] = "Close";
// The header button it drops under.
inline constexpr char kAnchor[] = "_features_btn";

class FeaturesDirectory : public surfaces::PanelDialog {
    Q_OBJECT
public:
    FeaturesDirectory(dashboard::Dashboard* dashboard, QWidget* parent);

    struct RowView {
        Feature feature;
        QString category;
        QString search;
        QFrame* row = nullptr;
        QPushButton* open = nullptr;  // null without a destination
    };

    QLineEdit* search() const { return search_; }
    QLabel* count_label() const { return count_; }
    const std::vector<RowView>& rows() const { return rows_; }
    const std::vector<QLabel*>& headers() const { return headers_; }

    // Shows the rows whose search text holds the query (trimmed, lower
    // case, as one piece; all of them for an empty query), the headers of
    // the categories with a row shown, and the count line.
    void apply_filter(const QString& text);

private:
    void open_feature(const Feature& feature);

    dashboard::Dashboard* dashboard_;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    std::vector<RowView> rows_;
    std::vector<QLabel*> headers_;
    std::vector<std::pair<QLabel*, std::vector<std::size_t>>> groups_;
};

// What a feature's Open does in that window: its panel, else its tab; empty
// for a feature without a destination.
std::function<void()> feature_opener(dashboard::Dashboard& window, const Feature& feature);

// Opens the directory over the window and runs it modally, through the
// window's UI ports.
void run_features_directory(dashboard::Dashboard& window);

}  // namespace orvane::gui::features_directory
