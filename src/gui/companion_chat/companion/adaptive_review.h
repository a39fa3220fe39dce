// The review of adaptive suggestions: once a week the engine's adaptive
// tuning proposes setting changes (state.pending_adaptations); here the
// person sees one card per proposal with its reason and confidence, and
// applies or dismisses each, or all.  Applying goes through the change
// dispatcher as the adaptive review's confirmed source, so a proposal is
// normalised, refused when it touches a protected setting, asked about
// when it loosens privacy, read back and logged like any other change.
//
// The review only ever removes proposals.  After each decision it saves
// what remains and, while proposals remain, opens afresh 50 ms later.
// Rationales and fields are shown as plain text.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "core/json.h"

class QFrame;
class QPushButton;
class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::companion {

inline constexpr char kReviewTitle[] = "Review Orvane's suggestions";
inline constexpr char kReviewHeader[] = "Setting changes Orvane proposes based on your recent behavior.";
inline constexpr char kReviewEmptyTitle[] = "No suggestions right now";
inline constexpr char kReviewEmptyBody[] =
    "Orvane learns from your patterns and runs a fresh adaptive pass weekly.  Anything worth tuning will show up "
    "here.";
inline constexpr char kApplyFailedTitle[] = "Apply failed";
inline constexpr char kApplyOneFailed[] = "Couldn't apply that suggestion: ";
inline constexpr char kApplyAllFailed[] = "Couldn't apply some of those suggestions just now.  Try again?";
inline constexpr int kReviewReopenMs = 50;

// The badge colour of a confidence: high, medium, else (missing too) low.
QString confidence_color(const json& confidence);
// A proposal as the dispatcher gets it: without rationale and confidence.
json without_review_fields(const json& proposal);
// "key=value, key=value" of a proposal's other fields (text values bare).
QString proposal_fields(const json& proposal);

struct ReviewServices {
    ConfigManager* config = nullptr;
    // Dispatches a change list (the adaptive review's source).
    std::function<void(const json& changes)> apply;
    QWidget* parent = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("apply", apply);
    }
};

// Opens the review over what is pending now, run through `ui` (modally in
// the program: it returns once the review has closed, and the review frees
// itself); its warnings and its reopening 50 ms after a decision go through
// `ui` too, which outlives every review.
void open_adaptive_review(controls::UiPorts& ui, const ReviewServices& services);

class AdaptiveReviewDialog : public QDialog {
    Q_OBJECT
public:
    AdaptiveReviewDialog(controls::UiPorts& ui, ReviewServices services, QWidget* parent);

    void apply_one(const json& proposal);
    void dismiss_one(const json& proposal);
    void apply_all();
    void dismiss_all();

    // The proposal cards shown, in order (empty in the empty state).
    std::vector<QFrame*> cards() const { return cards_; }
    QPushButton* close_button() const { return close_; }
    QPushButton* apply_all_button() const { return apply_all_; }
    QPushButton* dismiss_all_button() const { return dismiss_all_; }

private:
    QFrame* build_card(const json& proposal);
    bool take(const json& proposal);
    void save_and_reopen();
    void save();
    void warn(const QString& text);

    controls::UiPorts& ui_;
    ReviewServices services_;
    json pending_ = json::object();
    json remaining_ = json::array();
    std::vector<QFrame*> cards_;
    QPushButton* close_ = nullptr;
    QPushButton* apply_all_ = nullptr;
    QPushButton* dismiss_all_ = nullptr;
};

}  // namespace orvane::gui::companion
