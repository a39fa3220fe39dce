// The page stack of the main window: pages added with an icon and a label,
// one shown at a time, and a rail to pick them.  The sidebar rail replaces
// the plain stand-in below; the window only speaks to this interface.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QListWidget;
class QStackedWidget;

namespace orvane::gui::dashboard {

class PageStack : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Adds a page at the end; answers its index.
    virtual int add_page(QWidget* page, const QIcon& icon, const QString& label) = 0;
    virtual int count() const = 0;
    virtual int current_index() const = 0;
    virtual void set_current_index(int index) = 0;
    virtual QWidget* page(int index) const = 0;
    // The label as given (a doubled ampersand shows as one).
    virtual QString label(int index) const = 0;
    // The rail's help marker and beta mark of an entry.
    virtual void set_tab_help(int index, bool seen) = 0;
    virtual void set_beta(int index, bool beta) = 0;
    virtual void set_folded(bool folded) = 0;
    virtual bool folded() const = 0;

signals:
    void currentChanged(int index);
    void helpRequested(int index);
    void markAllReadRequested();
    void tourRequested();
    void foldChanged(bool folded);
};

// A list on the left and the pages beside it; no sections, no animation.
class PlainPageStack final : public PageStack {
    Q_OBJECT
public:
    explicit PlainPageStack(QWidget* parent = nullptr);
    int add_page(QWidget* page, const QIcon& icon, const QString& label) override;
    int count() const override;
    int current_index() const override;
    void set_current_index(int index) override;
    QWidget* page(int index) const override;
    QString label(int index) const override;
    void set_tab_help(int, bool) override {}
    void set_beta(int, bool) override {}
    void set_folded(bool folded) override;
    bool folded() const override { return folded_; }
    QListWidget* rail() const { return rail_; }

private:
    QListWidget* rail_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QStringList labels_;
    bool folded_ = false;
};

// What the rail shows for a label: a doubled ampersand as one.
QString shown_label(const QString& label);

}  // namespace orvane::gui::dashboard
