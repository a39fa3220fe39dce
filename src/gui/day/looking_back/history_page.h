// The History page: a range choice, the screen time of that range with the
// time per application, one card per day that has a record, and the past
// co-working sessions with a way to load older ones.  Built once by the
// main window (the Settings page's History section holds it) and repainted
// by the mission store's and co-work store's signals and by range changes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace orvane {
class CoworkStore;
class MissionStore;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::looking_back {

inline constexpr int kCoworkHistoryPage = 25;

using AppSecondsList = std::vector<std::pair<std::string, double>>;

struct HistorySources {
    MissionStore* missions = nullptr;
    CoworkStore* cowork = nullptr;
    // Seconds per application over today and the days before it; nothing
    // without an activity monitor.
    std::function<std::optional<AppSecondsList>(int days)> usage;

    template <class Census>
    void describe(Census& c) const {
        c.required("missions", missions);
        c.required("cowork", cowork);
        c.required("usage", usage);
    }
};

// "{h}h {m}m" from one hour on, else "{m}m"; cut down, never rounded.
QString history_time(double seconds);
// Merged under display names (the raw name when that gives nothing), the
// most seconds first, equal times in the order first met.
AppSecondsList merge_by_display_name(const AppSecondsList& raw);

class HistoryPage : public QObject {
    Q_OBJECT
public:
    // The question before marking a day completed goes through `ui`.
    HistoryPage(controls::UiPorts& ui, HistorySources sources, QObject* parent = nullptr);

    // The page; scrolls false gives a plain block for a page that scrolls
    // around it.
    QWidget* make_history_tab(bool scrolls = true);
    void build_history_body(QVBoxLayout* layout);
    void refresh_history();
    void refresh_mission_history();
    void refresh_cowork_history();
    void show_earlier_cowork_sessions();
    void mark_past_mission_complete(const std::string& date);
    void fit_history_table();

    // For tests and the screenshot program.
    QComboBox* range() const;
    QLabel* summary() const;
    QTableWidget* table() const;
    QWidget* table_empty() const { return table_empty_; }
    QWidget* day_cards() const { return days_; }
    QWidget* cowork_list() const { return cowork_; }
    int cowork_page_count() const { return cowork_pages_; }

private:
    int range_days(int missing) const;

    controls::UiPorts& ui_;
    HistorySources sources_;
    QPointer<QComboBox> range_;
    QPointer<QLabel> summary_;
    QPointer<QWidget> days_;
    QPointer<QTableWidget> table_;
    QPointer<QWidget> table_empty_;
    QPointer<QWidget> cowork_;
    int cowork_pages_ = kCoworkHistoryPage;
};

}  // namespace orvane::gui::looking_back
