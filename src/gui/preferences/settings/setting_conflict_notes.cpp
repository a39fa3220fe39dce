#include "gui/preferences/settings/setting_conflict_notes.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

#include "core/config_manager.h"
#include "core/slot_census.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "monitor/block_modes.h"
#include "monitor/quieting.h"

namespace orvane::gui::settings_page {

namespace sc = setting_conflicts;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// One sheet on the slot styles every note in it by its severity, so a
// repaint parses no sheet of its own per label.
constexpr char kSlotStyle[] =
    "QWidget#settingConflictNote { background: transparent; }"
    "QLabel#settingConflictMessage { color: %2; font-size: 11px; background: transparent; }"
    "QLabel#settingConflictMessage[conflictSeverity=\"%3\"] { color: %1; }";
constexpr char kMenuJumpStyle[] = "QPushButton#settingConflictJump { font-size: 11px; padding: 4px 10px; }";
constexpr char kWrapperStyle[] = "QWidget { background: transparent; }";
constexpr char kBlocksLineStyle[] = "QLabel { color: %1; font-size: 11px; background: transparent; }";

// A label's height at a fixed width once its stylesheet font applies.
void fix_width(QLabel* label, int width) {
    label->ensurePolished();
    label->setFixedWidth(width);
    label->setMinimumHeight(label->heightForWidth(width));
}

QWidget* transparent_wrapper(int left, int top, int right, int bottom) {
    auto* wrapper = new QWidget;
    theme::palettes::set_stylesheet(wrapper, QString::fromLatin1(kWrapperStyle));
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    return wrapper;
}

// Takes every child out of a layout, widgets hidden, unparented and deleted
// once control is back in the event loop (a click may be running in one).
void clear_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clear_layout(inner);
        }
        delete item;
    }
}

}  // namespace

const char* note_colour(const std::string& severity) {
    return severity == sc::CONFLICT ? CONFLICT_RED : CONFLICT_AMBER;
}

const std::vector<std::pair<std::string, std::string>>& quiet_anchors() {
    // The finder's own anchors of the menu's rows: "quiet." and the category.
    static const std::vector<std::pair<std::string, std::string>> anchors = [] {
        std::vector<std::pair<std::string, std::string>> out;
        constexpr std::string_view prefix = "quiet.";
        for (const char* anchor : sc::ALL_ANCHORS) {
            const std::string_view a(anchor);
            if (a.substr(0, prefix.size()) == prefix) out.emplace_back(std::string(a.substr(prefix.size())), a);
        }
        return out;
    }();
    return anchors;
}

// ------------------------------------------------------------------ a slot

NoteSlot::NoteSlot(std::vector<std::string> anchors, int menu_width)
    : anchors_(std::move(anchors)), menu_width_(std::max(0, menu_width)) {
    setObjectName(QStringLiteral("settingConflictNote"));
    setAttribute(Qt::WA_StyledBackground, false);
    QString sheet = QString::fromLatin1(kSlotStyle)
                        .arg(QString::fromLatin1(CONFLICT_RED), QString::fromLatin1(CONFLICT_AMBER),
                             QString::fromLatin1(sc::CONFLICT));
    if (menu_width_ > 0) sheet += QString::fromLatin1(kMenuJumpStyle);
    theme::palettes::set_stylesheet(this, sheet);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 4);
    layout->setSpacing(6);
    hide();
}

// --------------------------------------------------------------- the notes

SettingConflictNotes::SettingConflictNotes(NotesServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    wiring::note("NotesServices", services_);
    // The Quiet menu's rows have no widget of their own to point at: a jump
    // there reopens the menu.
    for (const auto& [category, anchor] : quiet_anchors()) targets_[anchor] = Target{PAGE_QUIET, nullptr};
}

SettingConflictNotes::~SettingConflictNotes() = default;

NoteSlot* SettingConflictNotes::setting_conflict_slot(const QStringList& anchors, int menu_width) {
    std::vector<std::string> kept;
    for (const QString& a : anchors)
        if (!a.isEmpty()) kept.push_back(a.toStdString());
    auto* holder = new NoteSlot(kept, menu_width);
    slots_[kept] = holder;
    pending_.emplace_back(holder);
    if (!fill_queued_) {
        fill_queued_ = true;
        // Every slot placed in this turn is filled from one read.
        QTimer::singleShot(0, this, [this] { fill_pending(); });
    }
    return holder;
}

void SettingConflictNotes::fill_pending() {
    fill_queued_ = false;
    std::vector<QPointer<NoteSlot>> pending;
    pending.swap(pending_);
    try {
        const bool any = std::any_of(pending.begin(), pending.end(),
                                     [](const QPointer<NoteSlot>& h) { return h && h->parentWidget(); });
        if (!any) return;
        const Conflicts conflicts = current_setting_conflicts();
        for (const auto& holder : pending) {
            if (!holder) continue;
            try {
                fill_setting_conflict_slot(holder, conflicts);
            } catch (...) {
                // One slot that fails leaves the others painted.
            }
        }
    } catch (...) {
    }
}

void SettingConflictNotes::register_setting_target(const QString& anchor, QWidget* widget, const QString& page) {
    if (anchor.isEmpty()) return;
    targets_[anchor.toStdString()] = Target{page.toStdString(), widget};
}

NoteSlot* SettingConflictNotes::slot_for(const QStringList& anchors) const {
    std::vector<std::string> key;
    for (const QString& a : anchors)
        if (!a.isEmpty()) key.push_back(a.toStdString());
    const auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : it->second.data();
}

Conflicts SettingConflictNotes::current_setting_conflicts() const {
    if (sc_preview) return *sc_preview;
    if (!services_.config) return {};
    try {
        return services_.find(*services_.config);
    } catch (...) {
        return {};
    }
}

Signature SettingConflictNotes::setting_conflict_signature(const Conflicts& conflicts) {
    Signature sig;
    sig.reserve(conflicts.size());
    for (const auto& c : conflicts) sig.emplace_back(c.kind, c.message);
    return sig;
}

bool SettingConflictNotes::slot_is_showing(const QWidget* holder) {
    const auto* slot = qobject_cast<const NoteSlot*>(holder);
    if (!slot || slot->isHidden()) return false;
    return std::any_of(slot->labels_.begin(), slot->labels_.end(), [](const QPointer<QLabel>& l) { return !l.isNull(); });
}

bool SettingConflictNotes::fill_setting_conflict_slot(NoteSlot* holder, const Conflicts& conflicts) {
    if (!holder || !holder->parentWidget()) return false;
    Conflicts touching;
    for (const auto& c : conflicts)
        if (std::any_of(holder->anchors_.begin(), holder->anchors_.end(),
                        [&](const std::string& a) { return c.touches(a); }))
            touching.push_back(c);
    Signature sig = setting_conflict_signature(touching);
    if (holder->signature_ && *holder->signature_ == sig) return false;
    holder->signature_ = std::move(sig);

    auto* layout = qobject_cast<QVBoxLayout*>(holder->layout());
    clear_layout(layout);
    holder->labels_.clear();
    holder->buttons_.clear();
    const int width = holder->menu_width_;
    for (const auto& c : touching) {
        auto* label = new QLabel(holder);
        label->setObjectName(QStringLiteral("settingConflictMessage"));
        // The finder's sentence as it stands, never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromLatin1(MARK) + q(c.message));
        label->setWordWrap(true);
        // Its colour (note_colour) comes from the slot's sheet by severity.
        label->setProperty("conflictKind", q(c.kind));
        label->setProperty("conflictSeverity", q(c.severity));
        if (width > 0) fix_width(label, width);
        layout->addWidget(label);
        holder->labels_.emplace_back(label);

        const auto others = c.others_than(holder->anchors_);
        if (others.empty()) continue;
        auto* row = new QWidget(holder);
        row->setObjectName(QStringLiteral("settingConflictJumps"));
        auto* flow = new controls::FlowLayout(row, 0, 6, 6);
        for (const auto& s : others) {
            auto* button = new QPushButton(q(s.jump_text()), row);
            button->setObjectName(QStringLiteral("settingConflictJump"));
            // Set before its first polish, so the look applies when it shows.
            button->setProperty("secondary", true);
            button->setCursor(Qt::PointingHandCursor);
            button->setToolTip(QStringLiteral("%1 is in %2.").arg(q(s.label), q(s.place)));
            button->setProperty("jumpAnchor", q(s.anchor));
            const QString anchor = q(s.anchor);
            connect(button, &QPushButton::clicked, this, [this, anchor] { jump_to_setting_anchor(anchor); });
            flow->addWidget(button);
            holder->buttons_.emplace_back(button);
        }
        if (width > 0) row->setFixedWidth(width);
        layout->addWidget(row);
    }
    const bool show = !touching.empty();
    holder->setVisible(show);
    // A menu keeps room for a visible action whose widget is hidden: the
    // action itself must hide.
    if (holder->menu_action_) holder->menu_action_->setVisible(show);
    refit_setting_conflict_host(holder);
    return true;
}

void SettingConflictNotes::refit_setting_conflict_host(QWidget* holder) {
    if (!holder) return;
    for (QWidget* w = holder->parentWidget(); w; w = w->parentWidget()) {
        if (auto* section = qobject_cast<surfaces::CollapsibleSection*>(w)) section->refit();
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            menu->adjustSize();
            break;
        }
    }
}

Conflicts SettingConflictNotes::refresh_setting_conflicts() {
    Conflicts conflicts = current_setting_conflicts();
    repaint_from(conflicts);
    return conflicts;
}

void SettingConflictNotes::repaint_from(const Conflicts& conflicts) {
    last_rebuilt_ = 0;
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (!it->second) {
            // Its page or menu deleted it.
            it = slots_.erase(it);
            continue;
        }
        try {
            if (fill_setting_conflict_slot(it->second, conflicts)) ++last_rebuilt_;
        } catch (...) {
        }
        ++it;
    }
    try {
        refresh_quiet_blocks_line();
    } catch (...) {
    }
    signature_ = setting_conflict_signature(conflicts);
}

void SettingConflictNotes::poll_setting_conflicts() {
    try {
        // One read: the list compared is the list painted.
        const Conflicts conflicts = current_setting_conflicts();
        if (signature_ && *signature_ == setting_conflict_signature(conflicts)) return;
        repaint_from(conflicts);
    } catch (...) {
    }
}

// ---------------------------------------------------------- the Quiet menu

QAction* SettingConflictNotes::add_quiet_conflict_note(QMenu* menu, const QString& category) {
    if (!menu) return nullptr;
    const auto& table = quiet_anchors();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const auto& row) { return q(row.first) == category; });
    if (it == table.end()) return nullptr;
    quiet_menu_ = menu;
    // Lined up under the row's text.
    QWidget* wrapper = transparent_wrapper(38, 0, 12, 2);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(wrapper);
    NoteSlot* holder = setting_conflict_slot({q(it->second)}, MENU_NOTE_WIDTH);
    holder->set_menu_action(action);
    wrapper->layout()->addWidget(holder);
    fill_setting_conflict_slot(holder, current_setting_conflicts());
    action->setVisible(slot_is_showing(holder));
    menu->addAction(action);
    return action;
}

QAction* SettingConflictNotes::add_quiet_blocks_line(QMenu* menu) {
    if (!menu) return nullptr;
    quiet_menu_ = menu;
    QWidget* wrapper = transparent_wrapper(14, 2, 12, 4);
    auto* label = new QLabel(QString::fromLatin1(QUIET_BLOCKS_LINE), wrapper);
    label->setObjectName(QStringLiteral("quietBlocksLine"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    theme::palettes::set_stylesheet(
        label, QString::fromLatin1(kBlocksLineStyle).arg(QString::fromLatin1(QUIET_BLOCKS_LINE_COLOUR)));
    fix_width(label, MENU_NOTE_WIDTH + 24);
    wrapper->layout()->addWidget(label);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(wrapper);
    action->setVisible(quiet_blocks_line_should_show());
    menu->addAction(action);
    blocks_action_ = action;
    blocks_label_ = label;
    poll_notes(this);
    return action;
}

void SettingConflictNotes::close_quiet_menu() {
    if (quiet_menu_ && quiet_menu_->isVisible()) quiet_menu_->close();
}

bool SettingConflictNotes::quiet_blocks_line_should_show() {
    try {
        ConfigManager* config = services_.config;
        if (!config || !services_.everything_quiet(*config)) return false;
        // In never close a block is itself only a nudge; the note on quiet
        // nudges says what happens there.
        return block_modes::settings_from_config(*config).mode != block_modes::NEVER_CLOSE;
    } catch (...) {
        return false;
    }
}

void SettingConflictNotes::refresh_quiet_blocks_line() {
    if (!blocks_action_ || !blocks_label_) {
        blocks_action_ = nullptr;
        blocks_label_ = nullptr;
        return;
    }
    const bool show = quiet_blocks_line_should_show();
    if (blocks_action_->isVisible() == show) return;
    blocks_action_->setVisible(show);
    refit_setting_conflict_host(blocks_label_);
}

// ------------------------------------------------------------------ the jump

bool SettingConflictNotes::jump_to_setting_anchor(const QString& anchor) {
    try {
        auto it = targets_.find(anchor.toStdString());
        if (it == targets_.end() && services_.build_pages) {
            // The control may live on a page not built yet.
            services_.build_pages();
            it = targets_.find(anchor.toStdString());
        }
        if (it == targets_.end()) return false;
        const Target target = it->second;
        if (target.page == PAGE_QUIET) {
            close_quiet_menu();
            if (!services_.open_quiet_menu) return false;
            // After the closing menu has finished its own turn.
            QTimer::singleShot(0, this, [this] {
                try {
                    if (services_.open_quiet_menu) services_.open_quiet_menu();
                } catch (...) {
                }
            });
            return true;
        }
        QWidget* widget = target.widget;
        if (!widget) return false;
        close_quiet_menu();
        bool opened = false;
        if (target.page == PAGE_SETTINGS) {
            opened = open_settings_for_widget(widget);
        } else if (target.page == PAGE_RULES) {
            if (services_.show_apps_sites_page) {
                services_.show_apps_sites_page();
                opened = true;
            }
        } else if (target.page == PAGE_LEARNING) {
            opened = services_.switch_to_tab && services_.switch_to_tab(QStringLiteral("Learning"));
        }
        if (!opened) return false;
        QTimer::singleShot(REVEAL_DELAY_MS, this, [guard = QPointer<QWidget>(widget)] {
            if (guard) reveal_setting_widget(guard);
        });
        return true;
    } catch (...) {
        return false;
    }
}

bool SettingConflictNotes::open_settings_for_widget(QWidget* widget) {
    if (!widget) return false;
    SettingsPage* page = services_.settings_page ? services_.settings_page() : nullptr;
    // A search would hide the control.
    if (page && page->settings_search && !page->settings_search->text().isEmpty()) page->settings_search->clear();
    surfaces::CollapsibleSection* outer = nullptr;
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* section = qobject_cast<surfaces::CollapsibleSection*>(w)) outer = section;
    const QString* cat = nullptr;
    if (page && outer) {
        const auto it = page->settings_section_cat.find(outer);
        if (it != page->settings_section_cat.end()) cat = &it->second;
    }
    const bool opened = cat ? page->open_settings_category(*cat)
                            : services_.switch_to_tab && services_.switch_to_tab(QStringLiteral("Settings"));
    if (!opened) return false;
    if (outer) outer->setExpanded(true);
    return true;
}

void SettingConflictNotes::reveal_setting_widget(QWidget* widget) {
    if (!widget) return;
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area) continue;
        // The section has just opened: place its rows before measuring.
        if (QWidget* inner = area->widget(); inner && inner->layout()) inner->layout()->activate();
        area->ensureWidgetVisible(widget, REVEAL_MARGIN_X, REVEAL_MARGIN_Y);
        break;
    }
    widget->setFocus(Qt::OtherFocusReason);
}

void poll_notes(SettingConflictNotes* notes) noexcept {
    if (!notes) return;
    try {
        notes->poll_setting_conflicts();
    } catch (...) {
    }
}

}  // namespace orvane::gui::settings_page
