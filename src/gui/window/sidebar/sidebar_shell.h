// The main window's page area: the rail on the left and the stack of pages
// beside it.  It offers the small part of a tab widget the rest of the
// program talks to (add a page, count, label, current index, switch, page
// by index, the bar to anchor things to), cross-fades from page to page,
// folds the rail to icons when the page area is narrow or when the person
// asks, and while the rail slides covers the page area with two still
// pictures so the pages are laid out once, not on every frame.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QStackedWidget;

namespace orvane::gui::sidebar {

class SidebarNav;

inline constexpr int kPageFadeMs = 220;
inline constexpr char kBaseBackground[] = "#262C3A";

// Paints the page area while the rail slides: the "from" picture until
// halfway, then the "to" picture; never both at once.
class PageSlideCover : public QWidget {
    Q_OBJECT
public:
    explicit PageSlideCover(QWidget* parent = nullptr);
    void start(QPixmap from, QPixmap to, QColor background);
    void set_progress(double p);
    double progress() const { return progress_; }
    void drop();
    const QPixmap& from_picture() const { return from_; }
    const QPixmap& to_picture() const { return to_; }
    QColor background() const { return background_; }
    // Whether the "to" picture shows at progress p (1) or the "from" one (0).
    static double mix(double p);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap from_, to_;
    double progress_ = 0;
    QColor background_{QString::fromLatin1(kBaseBackground)};
};

class SidebarShell : public QWidget {
    Q_OBJECT
public:
    explicit SidebarShell(QWidget* parent = nullptr);

    // The tab-widget surface.
    int addTab(QWidget* page, const QIcon& icon, const QString& label);
    int count() const;
    QString tabText(int idx) const;
    int currentIndex() const;
    void setCurrentIndex(int idx);
    QWidget* widget(int idx) const;
    SidebarNav* tabBar() const { return nav_; }
    void setDocumentMode(bool) {}
    void setIconSize(const QSize&) {}

    // Help and tour, passed to the rail.
    void set_tab_help(int idx, bool seen);
    void set_tab_beta(int idx);
    void set_tab_help_seen(int idx, bool seen);
    bool all_tab_help_seen() const;
    void set_mark_all_read_visible(bool visible);
    void set_tour_link(const QString& text, bool visible);

    // Folding: by width on every resize, or by choice.
    void reflow_nav();
    bool nav_is_compact() const;
    bool nav_is_folded() const;
    bool nav_is_sliding() const;
    // A fold by choice (restoring a remembered one, or a caller that does
    // its own remembering); emits nothing.
    void set_nav_folded(bool on, bool animate = false);

    QStackedWidget* stack() const { return stack_; }
    PageSlideCover* cover() const { return cover_; }
    QPropertyAnimation* page_fade() const { return fade_; }
    // Whether the stack is out of the layout (only while a slide runs).
    bool stack_detached() const { return detached_; }

signals:
    void currentChanged(int index);
    void helpRequested(int index);
    void markAllReadRequested();
    void tourRequested();
    // After a fold the person made with the control.
    void foldChanged(bool folded);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void swap_to(int idx);
    void on_slide_begins(int from_w, int to_w);
    void on_slide_step(double p);
    void on_slide_ended();
    QPixmap picture(const QRect& area);
    QColor window_colour() const;

    SidebarNav* nav_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    PageSlideCover* cover_ = nullptr;
    QPointer<QPropertyAnimation> fade_;
    bool detached_ = false;
};

}  // namespace orvane::gui::sidebar
