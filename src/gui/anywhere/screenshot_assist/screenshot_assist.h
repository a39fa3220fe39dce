// A question about a region of the screen.  The overlay freezes the screen
// under the pointer once, the person drags a box on that picture, and the
// box goes to the question popup; the picture is sent to the model as a
// capped JPEG in Base64 by a one-shot worker.  The flow that joins them
// and brings the answer to the chat is the host's.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "ai/one_shot_worker.h"
#include "gui/toolkit/controls/bubble_popup.h"

class QLineEdit;
class QPushButton;
class QLabel;
class QScreen;

namespace orvane::ai {
class CaptureEngine;
}

namespace orvane::gui::screenshot {

inline constexpr int JPEG_QUALITY = 80;
inline constexpr int JPEG_MAX_DIM = 1600;

// The picture as Base64 (standard alphabet, `=` fill) of a JPEG whose
// longer side is at most `max_dim` pixels; empty for a null or empty picture.
QString pixmap_to_jpeg_b64(const QPixmap& picture, int quality = JPEG_QUALITY, int max_dim = JPEG_MAX_DIM);

// One question about one picture: `done` comes exactly once, with the
// model's answer or an empty text for anything else.
class ScreenshotWorker : public ai::OneShotWorker {
    Q_OBJECT
public:
    ScreenshotWorker(std::shared_ptr<ai::CaptureEngine> engine, QString image_b64, QString question,
                     QObject* parent = nullptr);
};

// The full-screen selection over a frozen picture of the screen under the
// pointer.  It closes itself after `captured` or `cancelled`.
class RegionCapture : public QWidget {
    Q_OBJECT
public:
    static constexpr int MIN_SIZE = 8;  // logical pixels, each way
    inline static const QString HINT = QStringLiteral("Drag to capture a region \u00b7 Esc to cancel");

    explicit RegionCapture(QWidget* parent = nullptr);
    void start();

    const QPixmap& frozen() const { return frozen_; }
    double pixel_ratio() const { return ratio_; }
    QRect screen_geometry() const { return geometry_; }
    QRect selection() const { return selection_; }
    // The part of the frozen picture a logical selection stands for.
    static QRect picture_rect(const QRect& logical, double ratio);

signals:
    void captured(const QPixmap& picture);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish_cancelled();
    QRect geometry_;
    QPixmap frozen_;
    double ratio_ = 1.0;
    std::optional<QPoint> origin_;
    QRect selection_;
    bool done_ = false;
};

// The captured picture and the question about it.
class ScreenshotAskPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    static constexpr int WIDTH = 460;
    explicit ScreenshotAskPopup(const QPixmap& picture, QWidget* parent = nullptr);
    void show_centered();

    QLineEdit* question_field() const { return question_; }
    QPushButton* ask_button() const { return ask_; }
    QPushButton* cancel_button() const { return cancel_; }
    QLabel* thumbnail() const { return thumb_; }

signals:
    void asked(const QString& question);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ask();
    void cancel();
    QLineEdit* question_ = nullptr;
    QPushButton* ask_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* thumb_ = nullptr;
};

}  // namespace orvane::gui::screenshot
