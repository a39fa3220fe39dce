// The main window's left rail: one button per page grouped under section
// names, a fold control that narrows the rail to icons, a tour link above
// the entries and a "Mark all as read" link below them, and a corner on an
// entry for its help marker and BETA pill.
//
// The rail only draws and reports: it never switches pages on its own, and
// every operation and signal speaks in entry indices, the order in which
// the pages were added (sections change where an entry is drawn, never its
// index).
//
// Folding is either at once (a resize, a remembered state) or a slide of
// FOLD_MS between the two resting looks that can turn back at any point.
// While it slides, both looks are on the rail together and faded against
// each other; the entries paint themselves so the glyph rides from where
// the labelled row puts it to where the folded row does, and the last
// frame equals the resting look pixel for pixel.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVariantAnimation>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace orvane::gui::sidebar {

class HelpDot;

inline constexpr char kTourLinkText[] = "Start app tour";
inline constexpr char kMarkAllReadText[] = "Mark all as read";
inline constexpr char kEntryHelpTooltip[] = "What is this tab?";
inline constexpr char kFoldNarrowTooltip[] =
    "The window is too narrow for the names. Widen it and they come back.";
inline constexpr char kFoldWidenTooltip[] = "Widen the sidebar and put the names back";
inline constexpr char kFoldNarrowToIconsTooltip[] = "Narrow the sidebar to icons";
inline constexpr char kFoldWidenName[] = "Widen the sidebar";
inline constexpr char kFoldNarrowName[] = "Narrow the sidebar";

// The section an entry is drawn under, by the first substring of its
// lower-cased, trimmed label (a label matching none lands in "MAIN").
QString assign_section(const QString& label);
// The four section names in drawing order.
const QStringList& section_order();

// One entry button.  Mid-slide it paints itself (face as at rest, glyph
// between its labelled and folded places, label fading).
class NavButton : public QPushButton {
    Q_OBJECT
public:
    explicit NavButton(QWidget* parent = nullptr);
    // Mid-slide openness and the folded body width; nullopt at rest.
    void set_slide(std::optional<double> openness, int folded_width);
    std::optional<double> slide_openness() const { return openness_; }
    // The glyph's left edge at openness o.
    int glyph_x(double o) const;
    QWidget* corner() const { return corner_; }
    void set_corner(QWidget* corner);
    // The shown label, kept for the row's height while the text is hidden.
    void set_label(const QString& label);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void place_corner();
    std::optional<double> openness_;
    int folded_width_ = 0;
    QString label_;
    QPointer<QWidget> corner_;
    friend class SidebarNav;
    QPointer<QGraphicsOpacityEffect> hover_effect_;  // a read marker shows only under the pointer
};

// The line between sections in the folded rail: 1 px, 16 px in from the
// sides and 8 px above and below.
class SectionRule : public QWidget {
    Q_OBJECT
public:
    explicit SectionRule(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {2 * 16 + 1, 17}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A section name.  Mid-slide its row collapses to a rule's height while the
// name keeps its bottom edge, so it draws its text itself.
class SectionLabel : public QLabel {
    Q_OBJECT
public:
    explicit SectionLabel(const QString& name, QWidget* parent = nullptr);
    void set_sliding(bool sliding, int natural_height = 0);
    bool sliding() const { return sliding_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool sliding_ = false;
    int natural_height_ = 0;
};

class SidebarNav : public QFrame {
    Q_OBJECT
public:
    static constexpr int NAV_WIDTH = 220;
    static constexpr int NAV_WIDTH_COMPACT = 62;
    static constexpr double NAV_MAX_SHARE = 0.22;
    static constexpr int FOLD_MS = 200;
    static constexpr int FOLD_CONTROL = 28;
    static constexpr int ICON = 18;
    // Below this width of the page area the rail goes to icons.
    static constexpr int compact_under() { return static_cast<int>(NAV_WIDTH / NAV_MAX_SHARE + 1e-9); }

    struct Entry {
        QString label;  // as given ("&&" shows as one ampersand)
        QIcon icon;
        QWidget* page = nullptr;
        QString section;
        QPointer<NavButton> button;
        QPointer<HelpDot> help_dot;
        QIcon active_icon;  // the brand-coloured copy, made on first use
        QString active_icon_accent;  // the accent it was made in
    };

    explicit SidebarNav(QWidget* parent = nullptr);
    ~SidebarNav() override;

    int add_entry(const QString& label, const QIcon& icon, QWidget* page);
    void setActiveIndex(int idx);
    int activeIndex() const { return active_; }
    // The entry's button in the rail's own coordinates; empty when none.
    QRect tabRect(int idx) const;
    std::vector<Entry> entries() const { return entries_; }
    int entry_count() const { return static_cast<int>(entries_.size()); }
    // The label as given, or empty text when idx has no entry.
    QString entry_label(int idx) const;

    void set_help(int idx, bool seen);
    void set_help_seen(int idx, bool seen);
    bool all_help_seen() const;
    void set_mark_all_visible(bool visible);
    void set_tour_link(const QString& text, bool visible);
    void set_tab_beta(int idx);

    bool is_compact() const { return compact_; }
    bool is_user_folded() const { return user_folded_; }
    bool is_narrow() const { return narrow_; }
    bool is_sliding() const;

    // The fold decision: compact when user folded or narrow; a slide only
    // when asked, allowed and needed.
    void set_folded(bool user_folded, bool narrow, bool animate = false);
    // Switches the resting look at once (a running slide is stopped).
    void set_compact(bool on);

    // One frame of a slide at openness o (clamped to 0..1); the animation
    // calls it, and so may a caller driving a slide by hand.
    void apply_openness(double o);
    std::optional<double> openness() const { return openness_; }
    // The running slide's animation (nullptr when none).
    QVariantAnimation* slide_animation() const { return anim_; }

    // Parts for tests and the shell.
    QPushButton* fold_control() const { return fold_; }
    QPushButton* tour_link() const { return tour_link_; }
    QWidget* tour_row() const { return tour_row_; }
    QPushButton* mark_all_link() const { return mark_all_; }
    QWidget* rail_head() const { return rail_head_; }
    QScrollArea* scroll_area() const { return scroll_; }
    QWidget* body() const { return body_; }
    std::vector<SectionLabel*> section_labels() const;
    std::vector<SectionRule*> section_rules() const;
    QWidget* corner(int idx) const;

signals:
    void itemActivated(int index);
    void helpRequested(int index);
    void markAllReadRequested();
    void tourRequested();
    void foldRequested(bool fold);
    void slideBegins(int from_width, int to_width);
    void slideStep(double progress);
    void slideEnded();

private:
    enum class FadeKind { Name, NameRow, RuleRow, Corner };
    struct Faded {
        QPointer<QWidget> widget;
        QPointer<QGraphicsOpacityEffect> effect;
        FadeKind kind;
        int natural_height;
    };

    void rebuild();
    NavButton* make_button(int idx);
    void build_corner(int idx);
    void apply_active(int idx, bool active);
    QIcon active_icon(int idx);
    void apply_resting();
    void refresh_fold_control();
    bool slide_allowed() const;
    void slide_to(bool compact);
    void prepare_slide();
    void end_slide(bool natural);
    void set_head_margins(double o, int available);

    std::vector<Entry> entries_;
    bool compact_ = false;
    bool user_folded_ = false;
    bool narrow_ = false;
    int active_ = -1;
    std::map<int, bool> help_;  // index -> read
    std::set<int> beta_;
    bool tour_wanted_ = false;
    bool mark_all_wanted_ = false;

    // The slide.
    QPointer<QVariantAnimation> anim_;
    std::optional<double> openness_;
    std::vector<Faded> faded_;
    bool prepared_ = false;
    int folded_body_ = NAV_WIDTH_COMPACT;
    int open_body_ = NAV_WIDTH;
    int side_ = 0;  // a vertical scroll bar's width, when one shows
    double leg_start_ = 1, leg_end_ = 1;

    QVBoxLayout* column_ = nullptr;
    QWidget* tour_row_ = nullptr;
    QPushButton* tour_link_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* body_col_ = nullptr;
    QPushButton* mark_all_ = nullptr;
    QPushButton* fold_ = nullptr;
    QPointer<QWidget> rail_head_;
    QHBoxLayout* head_row_ = nullptr;
    QPointer<SectionLabel> head_label_;
    std::vector<QPointer<SectionLabel>> labels_;
    std::vector<QPointer<SectionRule>> rules_;
};

}  // namespace orvane::gui::sidebar
