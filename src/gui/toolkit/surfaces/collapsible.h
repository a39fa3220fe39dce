// The accordion card the pages are built from: a clickable header over a
// body that opens and closes with a height animation and a turning chevron.
// The body's minimum and maximum height are both driven while it moves, so
// a change of mind mid-way starts from the height reached; once open and
// settled the body may grow again without limit.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

class QLabel;
class QLayout;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;

namespace orvane::gui::surfaces {

// How a section is made.
struct CollapsibleOptions {
    bool expanded = false;
    QString accent = QStringLiteral("#A7ADB8");  // header text and chevron
    int duration_ms = 220;
};

class CollapsibleSection : public QFrame {
    Q_OBJECT
public:
    static constexpr int _PAD_X = 16;
    static constexpr int kDefaultDurationMs = 220;
    static constexpr char kDefaultAccent[] = "#A7ADB8";

    using Options = CollapsibleOptions;

    explicit CollapsibleSection(const QString& title, QWidget* parent = nullptr, Options options = {});
    CollapsibleSection(const QString& title, QWidget* parent, bool expanded)
        : CollapsibleSection(title, parent, Options{.expanded = expanded}) {}

    // Puts a layout built elsewhere into the body, replacing what it held.
    void setContentLayout(QLayout* layout);
    void addWidget(QWidget* widget);
    void addLayout(QLayout* layout);

    // Opens or closes as a click would; nothing when already so.
    void setExpanded(bool open);
    bool is_expanded() const { return open_; }

    // A short quiet note at the right end of the header.
    void set_detail(const QString& text);
    QString detail_text() const;

    // Measures the open body again after its content shrank or grew.
    void refit();

    int duration_ms() const { return duration_ms_; }
    void set_duration_ms(int ms);
    QString accent() const { return accent_; }

    QToolButton* _header = nullptr;
    QToolButton* header() const { return _header; }
    QFrame* body() const { return body_; }
    QWidget* content_wrapper() const { return wrapper_; }
    QLabel* detail_label() const { return detail_; }
    QParallelAnimationGroup* animation() const { return group_; }

signals:
    void toggled(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change_state(bool open);
    void set_chevron();
    void style_header();
    void place_detail();
    int target_height() const;
    void on_animation_finished();

    bool open_ = false;
    QString accent_;
    int duration_ms_ = kDefaultDurationMs;
    QFrame* body_ = nullptr;
    QVBoxLayout* body_layout_ = nullptr;
    QPointer<QWidget> wrapper_;
    QLabel* detail_ = nullptr;
    QParallelAnimationGroup* group_ = nullptr;
    QPropertyAnimation* max_anim_ = nullptr;
    QPropertyAnimation* min_anim_ = nullptr;
};

}  // namespace orvane::gui::surfaces
