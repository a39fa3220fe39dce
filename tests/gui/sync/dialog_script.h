// Answers the modal dialogs a test expects, in order: each step names the
// window title it expects and what to do with the dialog.  A modal dialog
// beyond the script is noted and rejected, so a test never hangs on it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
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
inline void box_answer(QDialog* d, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(d);
    if (box && box->button(which)) box->button(which)->click();
    else d->reject();
}

}  // namespace orvane::test::sync_driver
