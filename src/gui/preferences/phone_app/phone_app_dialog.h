// The phone app card: a QR code a phone's camera opens the phone web app
// from, the address in words with a copy button, what the phone is for,
// and a line on the account that tells the truth about whether sync is on
// here (with a way to the sync switch when it is not).
//
// The QR image is made when the program is built (assets/phone_qr.png,
// from PHONE_APP_URL below: the build reads the address out of this file);
// nothing here makes a QR code at run time.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <optional>

#include "gui/toolkit/surfaces/panel.h"

class QLabel;
class QTimer;
class QWidget;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::phone_app {

// The build takes the QR's address from the next line: keep it one literal.
inline constexpr char PHONE_APP_URL[] = "https://orvane.app/app";
inline constexpr char PHONE_APP_URL_SHORT[] = "orvane.app/app";
// The plate under the code is white whatever the theme: dark on white.
inline constexpr char QR_PLATE[] = "#FFFFFF";
inline constexpr int QR_SOURCE_SCALE = 10;  // px a module in the image file
inline constexpr int QR_TARGET_PX = 200;
inline constexpr int QR_PLATE_PAD = 10;
inline constexpr int CARD_WIDTH = 420;
inline constexpr int COPIED_MS = 1800;

inline constexpr char kTitle[] = "Orvane on your phone";
inline constexpr char kSubtitle[] = "Point your phone's camera at this and it opens.";
inline constexpr const char* WHAT_IT_DOES[] = {
    "Catch a thought anywhere and it is waiting on this computer when you sit down.",
    "Read and search your notes, wherever you are.",
    "Timers run on the same second on both.",
    "Write and read your reminders there. This computer still fires them.",
};
inline constexpr char INSTALL_LINE[] =
    "Nothing to install. Your phone offers to add it to the home screen, and it keeps working with no signal.";
inline constexpr char ACCOUNT_LINE_ON[] =
    "Sign in on your phone with the same account you use here and your things are already there.";
inline constexpr char ACCOUNT_LINE_OFF[] =
    "Sign in on your phone with the same account you use here. Sync is off on this computer right now, so there "
    "would be nothing for it to show: the switch is in Settings, under Sync across devices.";
inline constexpr char kCopyLink[] = "Copy link";
inline constexpr char kCopied[] = "Copied";
inline constexpr char kTurnOnSync[] = "Turn on sync";
inline constexpr char kDone[] = "Done";
inline constexpr char kQrAccessiblePrefix[] = "QR code for ";

// assets/phone_qr.png under the program's own files (beside the program,
// one level above it, else the tree it was built from).
QString qr_png_path();
// The QR's size on screen, a whole number of px for every module: the
// modules are the source width over QR_SOURCE_SCALE, the px a module the
// target over the modules (each rounded half to even, at least 1).  A size
// that is 0 or less (or not a number) answers QR_TARGET_PX.
int qr_display_size(double source_px, double target_px = QR_TARGET_PX);
// The image at `path` scaled to qr_display_size without smoothing (soft
// edges are what a camera cannot read); null when it is missing or not an
// image.
QPixmap load_qr_pixmap(int target_px = QR_TARGET_PX, const QString& path = qr_png_path());

// Whether sync is on (the switch and a consent on record), asked of the
// main window the host is or sits in; false when there is none or it
// cannot say.
bool sync_is_on(QWidget* host);
// Opens the Settings section with the sync switch through the main window
// the host is or sits in; false when there is none or it failed.
bool open_sync_settings(QWidget* host);

class PhoneAppDialog : public surfaces::PanelDialog {
    Q_OBJECT
public:
    // `sync_on` unset: asked once now through sync_is_on(parent).  `qr_path`
    // empty: qr_png_path().
    explicit PhoneAppDialog(QWidget* parent = nullptr, std::optional<bool> sync_on = std::nullopt,
                            const QString& qr_path = {});

    // Puts the full address on the clipboard (a pasted copy is a working
    // link) and shows "Copied" on the button for COPIED_MS; the address.
    QString copy_link();

    bool sync_on() const { return sync_on_; }
    QLabel* qr_label() const { return qr_; }
    QPushButton* copy_button() const { return copy_; }
    QPushButton* turn_on_sync_button() const { return turn_on_; }
    QPushButton* done_button() const { return done_; }
    QTimer* copied_timer() const { return copied_timer_; }

private:
    void turn_on_sync();

    bool sync_on_ = false;
    QPointer<QWidget> host_;
    QLabel* qr_ = nullptr;
    QPointer<QPushButton> copy_;
    QPushButton* turn_on_ = nullptr;
    QPushButton* done_ = nullptr;
    QTimer* copied_timer_ = nullptr;
};

// Builds the card over `parent`, runs it modally through `ui` and hands it
// back once it is closed (the caller owns it).
PhoneAppDialog* open_phone_app(controls::UiPorts& ui, QWidget* parent = nullptr);

// The card over the window, run modally through `ui` and freed once closed
// (the intro capsule's "Show me", the sync section's "Show me how" and the
// features directory reach it through the window's frame).
void run_phone_app(controls::UiPorts& ui, QWidget* window);

}  // namespace orvane::gui::phone_app
