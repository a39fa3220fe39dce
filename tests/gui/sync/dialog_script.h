// Answers the modal dialogs a test expects, in order: each step names the
// window title it expects and what to do with the dialog.  A modal dialog
// beyond the script is noted and rejected, so a test never hangs on it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace orvane::test::sync_driver {

struct DialogStep {
    QString title;
    std::function<void(QDialog*)> answer;
};

class DialogScript {
public:
    explicit DialogScript(std::vector<DialogStep> steps) : steps_(std::move(steps)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ~DialogScript() { timer_.stop(); }

    // Titles of every modal dialog seen, in order.
    const QStringList& seen() const { return seen_; }
    bool done() const { return next_ == steps_.size(); }
    int unexpected() const { return unexpected_; }
    QPointer<QDialog> last;

private:
    void poll() {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d == handled_) return;
        handled_ = d;
        last = d;
        seen_.append(d->windowTitle());
        if (next_ >= steps_.size() || steps_[next_].title != d->windowTitle()) {
            ++unexpected_;
            d->reject();
            return;
        }
        auto answer = steps_[next_++].answer;
        answer(d);
    }

    std::vector<DialogStep> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QPointer<QDialog> handled_;
    QStringList seen_;
    int unexpected_ = 0;
};

inline void click_named(QDialog* d, const char* name) {
    if (auto* b = d->findChild<QPushButton*>(QString::fromLatin1(name))) b->click();
    else d->reject();
}
inline void press_key(QDialog* d, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(d, &down);
}
// The dialog's button with this text, or null.
inline QPushButton* button_of(QDialog* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}
inline void box_answer(QDialog* d, const char* text) {
    if (QPushButton* b = button_of(d, QString::fromUtf8(text))) b->click();
    else d->reject();
}
// Enter presses the button with this text.
inline bool default_is(QDialog* d, const char* text) {
    const QPushButton* b = button_of(d, QString::fromUtf8(text));
    return b && b->isDefault();
}

}  // namespace orvane::test::sync_driver
