// A header row of pill buttons that stays readable at any width without a
// cut-off word: below the width the labels need, controls collapse to their
// glyph or icon one at a time, least important first, and their word moves
// to the front of the tooltip and the accessible name.  When room comes
// back the words come back.  The row is measured live with its current
// labels, so there are no fixed breakpoints.
//
// A control reports its collapsed width as its minimum, so the window's
// edge can be dragged in while the header collapses; the gaps between
// controls (add_gap) close first.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <utility>
#include <vector>

class QBoxLayout;
class QLayout;

namespace orvane::gui::controls {

// "● Active" -> ("●", "Active"): a leading mark of at most 4 characters with
// no letter or digit, split off at the first run of white space.
std::pair<QString, QString> split_glyph(const QString& text);

// A spacer of `px` preferred width that is the first thing to close.
void add_gap(QBoxLayout* layout, int px);

// What a control offers to take part in a header's collapsing.
class Collapsible {
public:
    virtual ~Collapsible() = default;
    virtual void set_collapsed(bool on) = 0;
    virtual bool is_collapsed() const { return false; }
    // A control whose text or size changes on its own takes the chrome's
    // hook and calls it then.
    virtual bool takes_relabel_hook() const { return false; }
    virtual void set_relabel_hook(std::function<void()>) {}
};

// The glyph, word, icon and collapse state a pill and a status share, and
// the texts they derive.
class CollapseState {
public:
    void set_text(const QString& text);
    QString glyph;
    QString word;
    QIcon icon;
    bool has_icon = false;
    bool collapsed = false;
    QString base_tooltip;
    QString base_accessible_name;
    bool can_collapse() const { return (!glyph.isEmpty() || has_icon) && !word.isEmpty(); }
    QString shown_text() const;
    QString tooltip() const;
    QString accessible_name() const;
};

// What a pill and a status share: their glyph, word and state, the texts
// and tooltip derived from them, and a minimum that is the collapsed width.
// setText, setToolTip and setAccessibleName hide the widget's own, so
// relabels during the day keep the collapse behaviour.
template <class Widget>
class CollapsibleText : public Widget, public Collapsible {
public:
    explicit CollapsibleText(QWidget* parent) : Widget(parent) {}
    void setText(const QString& text);
    void setToolTip(const QString& tip);
    void setAccessibleName(const QString& name);
    void set_collapsed(bool on) override;
    bool is_collapsed() const override { return state_.collapsed; }
    bool can_collapse() const { return state_.can_collapse(); }
    QString label_text() const { return state_.word; }
    QString icon_text() const { return state_.glyph; }
    bool takes_relabel_hook() const override { return true; }
    void set_relabel_hook(std::function<void()> hook) override { on_relabel_ = std::move(hook); }
    QSize minimumSizeHint() const override;

protected:
    void repaint_texts();
    CollapseState state_;
    std::function<void()> on_relabel_;
};
extern template class CollapsibleText<QPushButton>;
extern template class CollapsibleText<QLabel>;

class CollapsiblePill : public CollapsibleText<QPushButton> {
    Q_OBJECT
public:
    explicit CollapsiblePill(const QString& text = {}, QWidget* parent = nullptr, const QIcon& icon = {});
    void set_glyph_icon(const QIcon& icon);

private:
    bool built_ = false;
};

class CollapsibleStatus : public CollapsibleText<QLabel> {
    Q_OBJECT
public:
    explicit CollapsibleStatus(const QString& text = {}, QWidget* parent = nullptr);
    // A label shows no drawn icon: nothing happens.
    void set_glyph_icon(const QIcon&) {}
};

class HeaderChrome : public QObject {
    Q_OBJECT
public:
    HeaderChrome(QWidget* header, QLayout* layout, QObject* parent = nullptr);
    // Registers the next control to give ground; a null control is ignored.
    void add(QWidget* control);
    std::vector<QWidget*> controls() const;
    // One reflow on the next turn of the event loop, however often asked;
    // it measures only when the width, a control's words or what the row
    // needs changed since the last, so a reflow's own relayout, arriving
    // later, sets nothing off.
    void schedule();
    // Measures now and collapses as few controls as the width allows.  It
    // starts from the controls as they are and moves one at a time, so a
    // row that still fits changes nothing on screen.
    void reflow();
    int collapsed_count() const;
    int width_needed() const;
    // Index 0: the width with every word showing; k: with the first k
    // collapsed.  Leaves every control as it found it.
    std::vector<int> measure_thresholds();
    int reflows() const { return reflows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a reflow is decided from: the header's width, the width the row
    // asks for as it stands, and which controls are collapsed.
    struct Shape {
        int width = -1;
        int needed = -1;
        std::vector<bool> collapsed;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    void collapse_first(int k);
    void set_collapsed_at(int i, bool on);
    QPointer<QWidget> header_;
    QPointer<QLayout> layout_;
    std::vector<QPointer<QWidget>> controls_;
    bool busy_ = false;
    bool pending_ = false;
    // A control's words changed: the next scheduled reflow measures even
    // when the row's shape looks the same.
    bool relabeled_ = true;
    Shape settled_;
    int reflows_ = 0;
};

}  // namespace orvane::gui::controls
