// Before a chat message goes out with a picture of the screen, the person
// sees that picture and chooses: send it, skip it (the message goes without
// it), or send it and stop asking.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace orvane::gui::screenshot {

enum class ReviewChoice { APPROVE = 1, SKIP = 2, DISABLE = 3 };

inline constexpr char PREVIEW_UNAVAILABLE[] = "(preview unavailable)";

class ScreenshotReviewDialog : public QDialog {
    Q_OBJECT
public:
    // `purpose` is the caller's own fixed words, shown in bold.
    explicit ScreenshotReviewDialog(const QString& screenshot_b64,
                                    const QString& purpose = QStringLiteral("Chat message"),
                                    QWidget* parent = nullptr);
    ReviewChoice choice() const { return choice_; }

    QLabel* preview() const { return preview_; }
    QPushButton* send_button() const { return send_; }
    QPushButton* skip_button() const { return skip_; }
    QPushButton* disable_button() const { return disable_; }

private:
    void choose(ReviewChoice c);
    ReviewChoice choice_ = ReviewChoice::SKIP;
    QLabel* preview_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* disable_ = nullptr;
};

}  // namespace orvane::gui::screenshot
