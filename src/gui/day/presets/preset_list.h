// What the two preset dialogs share: the window's look, the save box's
// heading and field, and the scrolling list of cards (a name, "used n×",
// Apply, a delete cross and one line under them).  Every text that comes
// from a preset is plain text.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane::gui::presets {

// The first `chars` characters of the text (counted as the person sees
// them), followed by "…" when it was longer.
QString cut_with_ellipsis(const QString& text, int chars);
// "used 3×", or nothing for a preset never applied.
QString used_text(long long use_count);

struct PresetCard {
    QString id;
    QString name;
    long long use_count = 0;
    QString line;  // under the top row
};

// The scrolling list: refilled whole from cards; `empty_text` when none.
class PresetList : public QWidget {
public:
    PresetList(const QString& delete_tip, QWidget* parent = nullptr);
    void fill(const std::vector<PresetCard>& cards, const QString& empty_text);
    std::function<void(const QString& id)> on_apply;
    std::function<void(const QString& id)> on_delete;
    // The cards as drawn, in order (object name "presetCard"); the empty line.
    QVBoxLayout* rows() const { return rows_; }
    int card_count() const;
    QLabel* empty_label() const { return empty_; }

private:
    QString delete_tip_;
    QVBoxLayout* rows_ = nullptr;
    QLabel* empty_ = nullptr;
};

// Heading, intro line and the look both dialogs share; answers the
// dialog's column.
QVBoxLayout* build_preset_frame(QDialog& dialog, const QString& title, const QString& intro);
// A bold line over the name field and its button, in a framed box.
QWidget* build_save_box(QWidget* parent, const QString& heading, QWidget* extra, QLineEdit** field,
                        QPushButton** button, const QString& placeholder, const QString& button_text);

// The list under its heading and the Close button, both dialogs' lower
// half: a card's Use sets `chosen` and accepts the dialog, its Delete calls
// `remove` (an error is logged as `what`) and then `refresh`.
PresetList* build_preset_list(QDialog& dialog, QVBoxLayout* col, const QString& heading, const QString& delete_tip,
                              std::optional<QString>* chosen, std::function<void(const std::string& id)> remove,
                              const char* what, std::function<void()> refresh);

}  // namespace orvane::gui::presets
