#include "one_shot.h"

#include <QPointer>
#include <QTimer>

namespace orvane::gui::notes_tab {

namespace {

class QtOneShot final : public OneShot {
public:
    QtOneShot(QObject* owner, std::function<void()> timeout) : timer_(new QTimer(owner)) {
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, timer_, [fn = std::move(timeout)] { fn(); });
    }
    ~QtOneShot() override {
        if (timer_) timer_->stop();
    }
    void start(int ms) override {
        if (timer_) timer_->start(ms);
    }
    void stop() override {
        if (timer_) timer_->stop();
    }
    bool active() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

}  // namespace

std::unique_ptr<OneShot> qt_one_shot(QObject* owner, std::function<void()> timeout) {
    return std::make_unique<QtOneShot>(owner, std::move(timeout));
}

}  // namespace orvane::gui::notes_tab
