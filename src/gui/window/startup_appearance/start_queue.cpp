#include "gui/window/startup_appearance/start_queue.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "core/caught.h"
#include "core/log.h"

namespace orvane::gui::startup_appearance {

namespace {

constexpr char kQueueName[] = "startQueue";

}  // namespace

StartQueue::StartQueue(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QString::fromLatin1(kQueueName));
}

void StartQueue::arm(const QString& name, int delay_ms, Show show, bool blocks) {
    QPointer<StartQueue> self(this);
    single_shot_or_window(single_shot_, window_)(delay_ms, [self, name, show = std::move(show), blocks]() mutable {
        if (!self) return;
        self->due_.push_back({name, std::move(show), blocks});
        self->pump();
    });
}

QStringList StartQueue::waiting() const {
    QStringList out;
    for (const Ask& a : due_) out << a.name;
    return out;
}

bool StartQueue::held() const {
    if (QApplication::activeModalWidget()) return true;
    return holds(held_);
}

void StartQueue::later(int ms) {
    if (poll_armed_) return;
    poll_armed_ = true;
    QPointer<StartQueue> self(this);
    single_shot_or_window(single_shot_, window_)(ms, [self] {
        if (!self) return;
        self->poll_armed_ = false;
        self->pump();
    });
}

void StartQueue::pump() {
    while (!due_.empty()) {
        if (showing_ && showing_->isVisible()) return;  // its close runs the next
        if (held()) {
            later(kStartAskPollMs);
            return;
        }
        Ask next = std::move(due_.front());
        due_.pop_front();
        QWidget* shown = nullptr;
        try {
            shown = next.show ? next.show() : nullptr;
        } catch (...) {
            log_caught("start ask: " + next.name.toStdString());
        }
        if (!shown || !shown->isVisible()) continue;
        log::infof("start ask shown: %s (%d waiting)", next.name.toStdString(), static_cast<int>(due_.size()));
        if (!next.blocks) continue;
        showing_ = shown;
        showing_name_ = next.name;
        shown->installEventFilter(this);
        // A member, not a lambda: Qt refuses a unique connection to a lambda.
        connect(shown, &QObject::destroyed, this, &StartQueue::gone, Qt::UniqueConnection);
        return;
    }
}

bool StartQueue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == showing_.data() && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // Looked at after the event: a hide on the way to a deletion, or a
        // window that only went behind, is told apart on the next turn.
        QPointer<StartQueue> self(this);
        single_shot_or_window(single_shot_, window_)(0, [self] {
            if (self && (!self->showing_ || !self->showing_->isVisible())) self->gone();
        });
    }
    return QObject::eventFilter(watched, event);
}

void StartQueue::gone() {
    if (showing_) showing_->removeEventFilter(this);
    showing_ = nullptr;
    if (due_.empty()) return;
    later(kStartAskGapMs);
}

StartQueue& start_queue(QWidget* window) {
    if (auto* q = window->findChild<StartQueue*>(QString::fromLatin1(kQueueName), Qt::FindDirectChildrenOnly)) return *q;
    return *new StartQueue(window);
}

}  // namespace orvane::gui::startup_appearance
