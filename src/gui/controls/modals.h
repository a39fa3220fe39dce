// The one-button modal box: a title, a body and an OK button.  The body is
// plain text.  It returns when the person closes it.
//
// Tests replace what shows the box (ScopedAlertPresenter) to record the
// alerts instead of waiting on a modal loop.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace orvane::gui::controls {

using AlertPresenter =
    std::function<void(QWidget* parent, const QString& title, const QString& body, const QString& ok)>;

void alert(QWidget* parent, const QString& title, const QString& body, const QString& ok = QStringLiteral("OK"));

// While it lives, alert() calls `presenter` instead of showing the box.
class ScopedAlertPresenter {
public:
    explicit ScopedAlertPresenter(AlertPresenter presenter);
    ~ScopedAlertPresenter();
    ScopedAlertPresenter(const ScopedAlertPresenter&) = delete;
    ScopedAlertPresenter& operator=(const ScopedAlertPresenter&) = delete;

private:
    AlertPresenter previous_;
};

}  // namespace orvane::gui::controls
