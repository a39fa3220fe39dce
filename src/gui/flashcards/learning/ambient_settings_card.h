// The ambient review's settings card at the top of the Learning tab: the
// switch with "Preview a card now", the style, corner, cadence, active
// hours and three daily limits, the co-working and at-the-computer
// switches, the two notes beside settings that disagree, and an empty
// host for the deck rows the Learning tab fills.
//
// Every control shows the stored value when built (opening the page never
// writes) and saves at once when changed.  GUI thread only.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/json.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
namespace settings {
class Entry;
}
}  // namespace orvane
namespace orvane::gui::settings_page {
class SavedToast;
}

namespace orvane::gui::learning {

inline constexpr char SETTINGS_SWITCH[] = "Surface cards throughout the day";
inline constexpr char SETTINGS_SWITCH_TIP[] =
    "A flashcard pops up in the corner on a schedule while you work, not passive learning.  Never during co-working, "
    "paused monitoring, or sensitive apps.";
inline constexpr char SETTINGS_PREVIEW[] = "Preview a card now";
inline constexpr char SETTINGS_DECKS[] = "Decks (none = all):";
inline constexpr char ANCHOR_AMBIENT[] = "learning.ambient";
inline constexpr char ANCHOR_ONLY_ACTIVE[] = "learning.only_when_active";
inline constexpr char PAGE_LEARNING[] = "learning";

// The cadence choices, in minutes.
const std::vector<int>& interval_choices();

struct SettingsCardServices {
    ConfigManager* config = nullptr;
    // Writes one setting; true when stored (always given: the card refuses
    // services without it).
    std::function<bool(const settings::Entry& entry, const json& value)> autosave;
    // An empty note slot for the anchors; empty: a hidden placeholder.
    std::function<QWidget*(const QStringList& anchors, QWidget* parent)> conflict_slot;
    std::function<void(const QString& anchor, QWidget* control, const QString& page)> register_target;
    std::function<void()> preview;

    template <class Census>
    void describe(Census& c) const {
        c.required("autosave", autosave);
        c.required("conflict_slot", conflict_slot);
        c.required("register_target", register_target);
        c.required("preview", preview);
    }
};

class AmbientSettingsCard : public QFrame {
    Q_OBJECT
public:
    explicit AmbientSettingsCard(SettingsCardServices services, QWidget* parent = nullptr);

    QCheckBox* enabled_box() const { return enabled_; }
    QPushButton* preview_button() const { return preview_; }
    QComboBox* style_combo() const { return style_; }
    QComboBox* corner_combo() const { return corner_; }
    QComboBox* interval_combo() const { return interval_; }
    QTimeEdit* start_field() const { return start_; }
    QTimeEdit* end_field() const { return end_; }
    QSpinBox* cap_box() const { return cap_; }
    QSpinBox* new_box() const { return new_; }
    QSpinBox* reviews_box() const { return reviews_; }
    QCheckBox* cowork_box() const { return cowork_; }
    QCheckBox* only_active_box() const { return only_active_; }
    QWidget* ambient_slot() const { return ambient_slot_; }
    QWidget* only_active_slot() const { return only_active_slot_; }
    // The caption "Decks (none = all):" and the rows' host (the tab fills
    // both and shows or hides them).
    QLabel* decks_caption() const { return decks_caption_; }
    QVBoxLayout* decks_host() const { return decks_host_; }
    settings_page::SavedToast* saved_pill() const { return saved_; }

private:
    void save(const settings::Entry& entry, const json& value);

    SettingsCardServices s_;
    QCheckBox* enabled_ = nullptr;
    QPushButton* preview_ = nullptr;
    QComboBox* style_ = nullptr;
    QComboBox* corner_ = nullptr;
    QComboBox* interval_ = nullptr;
    QTimeEdit* start_ = nullptr;
    QTimeEdit* end_ = nullptr;
    QSpinBox* cap_ = nullptr;
    QSpinBox* new_ = nullptr;
    QSpinBox* reviews_ = nullptr;
    QCheckBox* cowork_ = nullptr;
    QCheckBox* only_active_ = nullptr;
    QWidget* ambient_slot_ = nullptr;
    QWidget* only_active_slot_ = nullptr;
    QLabel* decks_caption_ = nullptr;
    QVBoxLayout* decks_host_ = nullptr;
    settings_page::SavedToast* saved_ = nullptr;
};

}  // namespace orvane::gui::learning
