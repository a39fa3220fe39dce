// The desktop capsule: a small dark pill that glides in at the top centre of
// the screen above every other window, says one thing, offers up to two
// buttons and glides away.  It never takes keyboard focus.  Capsules stack
// (four at most) on the monitor of the first one still up; when the person
// asks for it, every monitor shows a copy, and the copies act as one.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::surfaces {

inline constexpr int CAPSULE_TOP_MARGIN = 18;
inline constexpr int CAPSULE_GAP = 10;
inline constexpr int CAPSULE_MAX = 4;
inline constexpr int CAPSULE_DEFAULT_MS = 6500;
inline constexpr char CAPSULE_DEFAULT_ACCENT[] = "#18C8C8";
inline constexpr int CAPSULE_WIDTH = 440;
inline constexpr int CAPSULE_WIDTH_WITH_BUTTONS = 480;
inline constexpr int CAPSULE_SLIDE_MS = 220;
inline constexpr int CAPSULE_FADE_MS = 200;
inline constexpr int CAPSULE_CLOSE_MS = 210;
inline constexpr int CAPSULE_EXIT_RISE = 16;

class DesktopCapsule : public QWidget {
    Q_OBJECT
public:
    DesktopCapsule(const QString& text, const QString& accent, const QString& action_label,
                   const QString& secondary_label, int duration_ms, DesktopCapsule* lead = nullptr,
                   std::optional<QRect> pinned = std::nullopt);
    ~DesktopCapsule() override;

    // Takes it (and its copies, or its lead and the lead's copies) away.
    void dismiss();

    int duration_ms() const { return duration_ms_; }
    bool closing() const { return closing_; }
    bool is_copy() const { return lead_ != nullptr || pinned_.has_value(); }
    DesktopCapsule* lead() const { return lead_; }
    std::vector<DesktopCapsule*> copies() const;
    std::optional<QRect> pinned_area() const { return pinned_; }
    QPushButton* action_button() const { return action_btn_; }
    QPushButton* secondary_button() const { return secondary_btn_; }
    QPushButton* close_button() const { return close_btn_; }
    QLabel* text_label() const { return text_; }
    QTimer* hide_timer() const { return hide_timer_; }

    // Entrance (internal to the module, exposed for the stack).
    void enter(std::optional<QRect> area);
    void slide_to(const QPoint& target);
    void add_copy(DesktopCapsule* copy);
    void leave();

signals:
    void action();
    void secondary();
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void answer(bool primary);
    void fit_height();
    void finish_close();
    void emit_closed_once();

    QString accent_;
    int duration_ms_ = 0;
    bool closing_ = false;
    bool closed_emitted_ = false;
    bool answered_ = false;
    QPointer<DesktopCapsule> lead_;
    std::optional<QRect> pinned_;
    std::vector<QPointer<DesktopCapsule>> copies_;
    QLabel* text_ = nullptr;
    QPushButton* close_btn_ = nullptr;
    QPushButton* action_btn_ = nullptr;
    QPushButton* secondary_btn_ = nullptr;
    QTimer* hide_timer_ = nullptr;
};

struct CapsuleOptions {
    QString icon;  // accepted, not shown: every capsule shows the product mark
    QString accent = QString::fromLatin1(CAPSULE_DEFAULT_ACCENT);
    QString action_label;
    std::function<void()> on_action;
    QString secondary_label;
    std::function<void()> on_secondary;
    int duration_ms = CAPSULE_DEFAULT_MS;  // 0: stays until answered or closed
};

// Shows a capsule and returns its lead, or nullptr when it cannot be made.
// Never throws.
DesktopCapsule* show_capsule(const QString& text, const CapsuleOptions& options = {});
// The same with copies on every monitor whatever the setting says.
DesktopCapsule* show_capsule_on_every_monitor(const QString& text, const CapsuleOptions& options = {});

// Hands the configuration over (once, at start).  nullptr forgets it.
void configure(const ConfigManager* config);
// Whether copies go on every monitor (the notifications_on_all_monitors
// setting; a text counts as on only for true, on, yes or 1).
bool every_monitor_enabled(const ConfigManager* config);

// The live leads, oldest first.
std::vector<DesktopCapsule*> capsule_stack();

// The areas that get a copy: each distinct area once, never the home one.
std::vector<QRect> copy_areas(const QRect& home, const std::vector<QRect>& areas);

}  // namespace orvane::gui::surfaces
