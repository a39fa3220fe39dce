// Write into a field: the person says what they want written, looks the
// AI's text over, edits or regenerates it, and inserts it into the field
// that had focus.  Here are the request popup, the small settings panel
// behind its gear, the preview with its loading shimmer, and the worker
// that asks the engine; the flow that joins them is the host's.
#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "ai/one_shot_worker.h"
#include "gui/anywhere/dictation/mic_services.h"
#include "gui/anywhere/text_tools/text_tools.h"
#include "gui/toolkit/controls/bubble_popup.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvane {
class ConfigManager;
}
namespace orvane::ai {
class CaptureEngine;
}

namespace orvane::gui::text_tools {

inline constexpr char GENERATING_TEXT[] = "Generating\u2026";
inline constexpr char FAILED_STATUS[] = "Couldn't generate that. Check you're online and signed in.";
inline constexpr char FAILED_PLACEHOLDER[] = "Nothing was written. Press Regenerate to try again.";
inline constexpr int REQUEST_LABEL_LIMIT = 90;

// One generation: `done` comes exactly once, with the engine's text or an
// empty one for anything else.
class GenerateWorker : public ai::OneShotWorker {
    Q_OBJECT
public:
    GenerateWorker(std::shared_ptr<ai::CaptureEngine> engine, QString request, QString context = {},
                   QObject* parent = nullptr);
};

class WritePopupSettings;

class WriteRequestPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    static constexpr int WIDTH = 480;
    // Without a microphone; the gear's panel needs `config`.
    explicit WriteRequestPopup(ConfigManager* config = nullptr, QWidget* parent = nullptr);
    // With a microphone beside the request line (see `popup_mic`).
    WriteRequestPopup(controls::UiPorts& ui, ConfigManager* config, dictation::MicServices mic,
                      QWidget* parent = nullptr);
    void show_centered();

    QLineEdit* input() const { return input_; }
    QToolButton* gear() const { return gear_; }
    QWidget* dictation_button() const { return mic_; }
    WritePopupSettings* settings_panel() const { return panel_; }

signals:
    void requested(const QString& request);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    WriteRequestPopup(ConfigManager* config, QWidget* parent, const MakeMic& make_mic);
    void submit();
    void open_settings();
    ConfigManager* config_ = nullptr;
    QLineEdit* input_ = nullptr;
    QToolButton* gear_ = nullptr;
    QWidget* mic_ = nullptr;
    QPointer<WritePopupSettings> panel_;
};

class WritePopupSettings : public controls::BubblePopup {
    Q_OBJECT
public:
    static constexpr int WIDTH = 320;
    explicit WritePopupSettings(ConfigManager* config, QWidget* parent = nullptr);
    // Shown 18 px right of and below the anchor's top-left corner.
    void show_near(QWidget* anchor);

    QCheckBox* auto_insert_box() const { return box_; }
    QPushButton* done_button() const { return done_; }

private:
    ConfigManager* config_ = nullptr;
    QCheckBox* box_ = nullptr;
    QPushButton* done_ = nullptr;
};

class WritePreviewPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    static constexpr int WIDTH = 620;
    static constexpr int SHIMMER_W = 140;
    static constexpr int SHIMMER_H = 10;
    explicit WritePreviewPopup(const QString& request_label = {}, QWidget* parent = nullptr);
    void set_working();
    void set_text(const QString& text, const QString& note = {});
    QString current_text() const;
    void show_centered();

    QLabel* request_label() const { return label_; }
    QPlainTextEdit* text_box() const { return box_; }
    QLabel* status() const { return status_; }
    QPushButton* insert_button() const { return insert_; }
    QPushButton* regenerate_button() const { return regenerate_; }
    QPushButton* copy_button() const { return copy_; }
    QPushButton* close_action() const { return close_btn_; }
    QWidget* shimmer() const { return shimmer_; }

signals:
    void insert_requested(const QString& text);
    void regenerate_requested();
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cancel();
    QLabel* label_ = nullptr;
    QPlainTextEdit* box_ = nullptr;
    QLabel* status_ = nullptr;
    QHBoxLayout* status_row_ = nullptr;
    QPushButton* regenerate_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* close_btn_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPointer<QWidget> shimmer_;
};

}  // namespace orvane::gui::text_tools
