// Voice quick capture: the "jot a thought" window over any application.
// It listens at once and shows the words as they come, has the transcript
// cleaned up once by the AI engine, and files the thought in the brain dump
// as a note: by itself when the person stops speaking ("auto"), or when
// they press Enter after a look ("review").  Typing instead works in both.
//
// The speech worker and the clean-up worker outlive the popup: the speech
// worker through its thread handle, the clean-up through the program's
// live set.  What either delivers after the popup has closed reaches
// nothing, so a closed popup never files.  The popup deletes itself when
// it closes and says `closed` exactly once.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "gui/anywhere/dictation/mic_services.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace orvane {
class BrainDumpStore;
class ConfigManager;
namespace ai {
class CaptureEngine;
}
}  // namespace orvane

namespace orvane::gui::quick {

inline constexpr int kCaptureWidth = 480;
inline constexpr int kArmMs = 300;
inline constexpr int kCloseAfterSaveMs = 450;

inline constexpr char kListening[] = "Listening\u2026 speak your thought";
inline constexpr char kTypeInstead[] = "Type your thought, then press Enter";
inline constexpr char kCleaning[] = "Cleaning up\u2026";
inline constexpr char kSaving[] = "Saving\u2026";
inline constexpr char kSavedTick[] = "Saved \u2713";
inline constexpr char kReady[] = "Ready: Enter to save, Esc to discard";
inline constexpr char kStoreFailed[] = "Couldn't save that. Your words are still here.";

class QuickCapturePopup : public QWidget {
    Q_OBJECT
public:
    // The store and the engine may be absent (no engine: no clean-up); the
    // recording comes from `mic`'s worker factory and is lent its speech
    // services.  Refuses a microphone without a worker factory
    // (std::invalid_argument).
    QuickCapturePopup(BrainDumpStore* store, ConfigManager* config, std::shared_ptr<ai::CaptureEngine> engine,
                      dictation::MicServices mic, QWidget* parent = nullptr);
    ~QuickCapturePopup() override;

    // Placed high on the primary screen, shown with its entrance; starts
    // listening; 300 ms later the text box takes the keyboard.
    void show_capture();
    // Enter in the text box, or the save button.
    void request_save();

    bool auto_mode() const { return auto_mode_; }
    bool listening() const { return listening_; }
    bool is_final() const { return final_; }
    QLabel* status() const { return status_; }
    QLabel* hint() const { return hint_; }
    QPlainTextEdit* text_box() const { return box_; }
    QProgressBar* level_bar() const { return level_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }

signals:
    void saved(const QString& text, const QString& item_id);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void start_listening();
    void arm();
    void on_level(double level);
    void on_partial(const QString& text);
    void on_final(const QString& text);
    void on_error(const QString& message);
    void finalize(const QString& text);
    void settle(const QString& result);
    void save();
    void set_status(const QString& text);
    void replace_text(const QString& text);

    BrainDumpStore* store_;
    ConfigManager* config_;
    std::shared_ptr<ai::CaptureEngine> engine_;
    dictation::MicServices mic_;
    std::shared_ptr<::orvane::dictation::SpeechWorker> worker_;
    bool auto_mode_ = true;
    bool polish_ = true;
    bool listening_ = false;
    bool save_pending_ = false;
    bool final_ = false;
    bool polished_ = false;
    bool cleaning_ = false;
    bool saving_ = false;
    bool closed_ = false;
    QFrame* card_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* hint_ = nullptr;
    QProgressBar* level_ = nullptr;
    QPlainTextEdit* box_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orvane::gui::quick
