// The panel look that everything popping out of the main window's header
// wears (and the program's other pop-out panels): a frameless rounded card
// in one flat colour with one hairline border and one soft shadow, a title
// row with a small round close button, a footer row when there are buttons,
// Escape to close, opened right-aligned under the header button that
// summoned it, or centred when nothing on the header did.  Dropdown menus
// get the matching look through style_menu.
//
// A new pop-out subclasses PanelDialog; one that cannot be a dialog builds
// its shell from panel_shell and title_row so it is the same object.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QFrame;
class QGraphicsDropShadowEffect;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace orvane::gui::surfaces {

inline constexpr char PANEL_OBJECT_NAME[] = "panelCard";
inline constexpr char PANEL_WINDOW_OBJECT_NAME[] = "panelWindow";
inline constexpr int PANEL_SHADOW_PAD = 12;
inline constexpr int PANEL_GAP = 6;
inline constexpr int CLOSE_SIZE = 24;

// The style rules.  Teal values follow the accent in force when the rules
// are set (through the recolouring setter).
QString panel_card_qss(const QString& object_name = QString::fromLatin1(PANEL_OBJECT_NAME), bool accent = false,
                       std::optional<int> radius = std::nullopt);
QString panel_window_qss();
QString panel_content_qss();
QString panel_row_qss(const QString& selector = QStringLiteral("#panelRow"));
QString panel_button_qss(const QString& primary = QStringLiteral("#panelPrimary"),
                         const QString& ghost = QStringLiteral("#panelGhost"));
QString menu_qss();
// menu_qss on the menu (a failure keeps the application's look).
QMenu* style_menu(QMenu* menu);

QGraphicsDropShadowEffect* panel_shadow(QWidget* widget);

struct PanelShellOptions {
    bool accent = false;
    std::optional<int> radius;
    std::optional<int> card_width;  // the host is then that + 24 px wide
    int pad = 20;
};
struct PanelShell {
    QFrame* card = nullptr;
    QVBoxLayout* layout = nullptr;
};
// Turns the host into a transparent panel window holding the card.
PanelShell panel_shell(QWidget* host, const PanelShellOptions& options = {});
// Sets the card's rules again to their own text, so Qt resolves them afresh
// over the whole subtree (widgets built later inside scroll areas too).
void seal_card_style(QWidget* card);

// The round ✕ button: never the default button, so Enter never presses it.
QPushButton* close_button(QWidget* parent = nullptr, std::function<void()> on_close = {}, int size = CLOSE_SIZE);
struct TitleRow {
    QHBoxLayout* row = nullptr;
    QLabel* title = nullptr;
    QPushButton* close = nullptr;
};
TitleRow title_row(const QString& title, QWidget* parent = nullptr, std::function<void()> on_close = {});
QFrame* divider(QWidget* parent = nullptr);

// The card's right edge on the anchor's right edge, its top 6 px below the
// anchor; above it when it does not fit below; always inside the available
// area.  Centred when the anchor's place cannot be had.
void place_under(QWidget* window, QWidget* anchor);
// Centred over `over`'s window when it is shown, else on its screen's
// available area (or the primary screen's); clamped inside that area.
void place_centered(QWidget* window, QWidget* over = nullptr);
// The visible child named `name` of the host's top-level window (header
// buttons carry their attribute name as object name); nullptr otherwise.
QWidget* resolve_anchor(QWidget* host, const QString& name);

struct PanelOptions {
    QWidget* parent = nullptr;
    std::optional<int> card_width;
    bool accent = false;
    std::optional<int> radius;
    bool modal = true;
    std::optional<QString> anchor_attr;  // replaces the class's choice
    Qt::WindowFlags extra_flags = {};
    int pad = 20;
};

class PanelDialog : public QDialog {
    Q_OBJECT
public:
    explicit PanelDialog(const QString& title = {}, const PanelOptions& options = {});

    QVBoxLayout* body() const { return body_; }
    // The button row along the bottom, made on the first call.
    QHBoxLayout* footer();
    bool has_footer() const { return footer_ != nullptr; }
    QFrame* panel_card() const { return card_; }
    QVBoxLayout* card_layout() const { return card_layout_; }
    QLabel* title_label() const { return title_; }
    QPushButton* close_btn() const { return close_; }
    void set_panel_title(const QString& text);
    // A small control just before the close button.
    void title_row_insert(QWidget* widget);
    // Panel rules after the shared ones.
    void add_card_qss(const QString& extra);

    void set_anchor(QWidget* widget) { anchor_ = widget; }
    // The explicit anchor, else the header button named by anchor_attr.
    QWidget* anchor() const;
    void open_under(QWidget* anchor_widget);
    void open_centered();

    void setVisible(bool visible) override;

protected:
    // What a subclass sets: the header button it opens under (none:
    // centred) and whether it places itself on every show.
    void set_anchor_attr(const QString& name) { anchor_attr_ = name; }
    void set_place_on_show(bool on) { place_on_show_ = on; }

private:
    QFrame* card_ = nullptr;
    QVBoxLayout* card_layout_ = nullptr;
    QHBoxLayout* title_row_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* close_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QHBoxLayout* footer_ = nullptr;
    QPointer<QWidget> anchor_;
    QString anchor_attr_;
    QString card_qss_;
    bool place_on_show_ = true;
    bool sealed_ = false;
};

}  // namespace orvane::gui::surfaces
