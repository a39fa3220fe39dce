// A page of the shell that is built the first time it is needed.  Until
// then it is an empty widget (nothing to make, style or lay out); the real
// page is built into it when the shell is about to show it or when a caller
// asks for it.
// Once built it holds the real page edge to edge and adds nothing of its
// own to how the page looks or is laid out.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace orvane::gui::sidebar {

class LaterPage : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;
    explicit LaterPage(Builder build, QWidget* parent = nullptr);

    // Builds the page when it has not been built yet and answers it (null
    // when the builder made none).  A call while the builder runs answers
    // null and builds nothing.
    QWidget* build();
    bool is_built() const { return built_; }
    QWidget* page() const { return page_; }

signals:
    // The page is in place (a child of this widget) and not yet shown.
    void page_built(QWidget* page);

protected:
    // Shown by anything but the shell (which builds first): built now, so
    // the page is never shown empty.
    void showEvent(QShowEvent* event) override;

private:
    Builder build_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> page_;
    bool built_ = false;
    bool building_ = false;
};

// The page waiting in one of the shell's pages: the page itself, or the
// direct child of a wrapper around it; null when there is none.
LaterPage* later_page_in(QWidget* page);

}  // namespace orvane::gui::sidebar
