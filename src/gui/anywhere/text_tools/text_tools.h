// Three popups that put the AI engine's text transform over any text: the
// transform popup (type or paste text, pick a preset or say what to do),
// the selection actions popup (everyday actions over the text selected in
// another application, capture and an instant calculator) and the rewrite
// popup (a tone for the selection, put back in place).  They only collect
// the request and show the result; the host copies the selection, runs
// TransformWorker, and pastes a replacement back.
#pragma once

#include <QHBoxLayout>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ai/one_shot_worker.h"
#include "gui/anywhere/dictation/mic_services.h"
#include "gui/toolkit/controls/bubble_popup.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane {
class ConfigManager;
}
namespace orvane::ai {
class CaptureEngine;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::text_tools {

inline constexpr char BETA_FEATURE[] = "text_tools";
inline constexpr char EMPTY_INSTRUCTION[] = "improve this";
inline constexpr char CALCULATE_INSTRUCTION[] = "Compute the result of this; show only the answer.";
inline constexpr char NO_SELECTION[] = "(no selection)";

struct Chip {
    const char* label;
    const char* instruction;
};
struct Action {
    const char* group;
    const char* label;
    const char* instruction;
};
const std::vector<Chip>& PRESETS();
const std::vector<Chip>& TONES();
const std::vector<Action>& SELECTION_ACTIONS();

// One transform: `done` comes exactly once, with the engine's text or an
// empty one for anything else.
class TransformWorker : public ai::OneShotWorker {
    Q_OBJECT
public:
    TransformWorker(std::shared_ptr<ai::CaptureEngine> engine, QString text, QString instruction,
                    QObject* parent = nullptr);
};

// The selection as one line: whitespace runs folded, ends trimmed, cut to
// `limit` characters with "…", "(no selection)" when nothing is left.
QString snippet_text(const QString& selection, int limit);

// The title, then the BETA pill where the feature wears it, then a stretch.
QHBoxLayout* title_with_beta(QLabel* title);

// Makes the microphone a popup puts beside `field` (null when it could not
// be made); the popups built with a microphone make it this way.
using MakeMic = std::function<QWidget*(QWidget* field, QWidget* popup)>;
// A dictation button over `field` recording through `mic`, its errors
// toasted through `ui`; nothing without a configuration (the field stands
// alone).  Refuses a microphone without a worker factory
// (std::invalid_argument).
MakeMic popup_mic(controls::UiPorts& ui, ConfigManager* config, dictation::MicServices mic);

class TextTransformPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    static constexpr int WIDTH = 560;
    // Without a microphone.
    explicit TextTransformPopup(const QString& initial = {}, QWidget* parent = nullptr);
    // With a microphone beside the text box (see `popup_mic`).
    TextTransformPopup(controls::UiPorts& ui, const QString& initial, ConfigManager* config, dictation::MicServices mic,
                       QWidget* parent = nullptr);
    void set_result(const QString& text, const QString& note = {});
    void show_centered();

    bool busy() const { return busy_; }
    QPlainTextEdit* input() const { return input_; }
    QLineEdit* instruction_line() const { return line_; }
    QPlainTextEdit* result_box() const { return result_; }
    QLabel* status() const { return status_; }
    QPushButton* copy_button() const { return copy_; }
    QPushButton* apply_button() const { return apply_; }
    QWidget* dictation_button() const { return mic_; }
    QPushButton* chip(const QString& label) const;

signals:
    void transform_requested(const QString& text, const QString& instruction);

private:
    TextTransformPopup(const QString& initial, QWidget* parent, const MakeMic& make_mic);
    void request(const QString& instruction);
    bool busy_ = false;
    QPlainTextEdit* input_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPlainTextEdit* result_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* copy_ = nullptr;
    QWidget* mic_ = nullptr;
};

class SelectionActionsPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    static constexpr int WIDTH = 600;
    static constexpr int SNIPPET_LIMIT = 200;
    explicit SelectionActionsPopup(const QString& selection, const QString& last_instruction = {},
                                   QWidget* parent = nullptr);
    void set_result(const QString& text, const QString& note = {});
    void set_status(const QString& message);
    void show_centered();

    bool busy() const { return busy_; }
    QLabel* snippet() const { return snippet_; }
    QLineEdit* instruction_line() const { return line_; }
    QPlainTextEdit* result_box() const { return result_; }
    QLabel* status() const { return status_; }
    QPushButton* replace_button() const { return replace_; }
    QPushButton* copy_button() const { return copy_; }
    QPushButton* close_action() const { return close_btn_; }
    // The chip with this label, or null ("↻  Repeat last", "Calculate", "→ Tasks"…).
    QPushButton* chip(const QString& label) const;

signals:
    void run_requested(const QString& instruction);
    void replace_requested(const QString& result);
    void capture_requested(const QString& kind);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void request(const QString& instruction);
    void calculate();
    void cancel();
    QString selection_;
    bool busy_ = false;
    QLabel* snippet_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* result_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* close_btn_ = nullptr;
};

class RewriteSelectionPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    static constexpr int WIDTH = 560;
    static constexpr int SNIPPET_LIMIT = 160;
    explicit RewriteSelectionPopup(const QString& selection, QWidget* parent = nullptr);
    void set_result(const QString& text, const QString& note = {});
    void show_centered();

    bool busy() const { return busy_; }
    QLabel* snippet() const { return snippet_; }
    QLineEdit* instruction_line() const { return line_; }
    QPlainTextEdit* result_box() const { return result_; }
    QLabel* status() const { return status_; }
    QPushButton* replace_button() const { return replace_; }
    QPushButton* rewrite_button() const { return rewrite_; }
    QPushButton* close_action() const { return close_btn_; }
    QPushButton* chip(const QString& label) const;

signals:
    void rewrite_requested(const QString& selection, const QString& instruction);
    void replace_requested(const QString& result);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void request(const QString& instruction);
    void cancel();
    QString selection_;
    bool busy_ = false;
    QLabel* snippet_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPushButton* rewrite_ = nullptr;
    QPlainTextEdit* result_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* close_btn_ = nullptr;
};

}  // namespace orvane::gui::text_tools
