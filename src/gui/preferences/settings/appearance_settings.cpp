#include "gui/preferences/settings/appearance_settings.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "ai/key_check.h"
#include "core/autostart.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/credential_service.h"
#include "core/launch_mode.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/section_kit.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/anywhere/shortcuts/cheat_sheet.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/anywhere/shortcuts/key_capture_button.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "oslayer/system_names.h"

namespace orvane::gui::settings_page {

namespace {

using surfaces::CollapsibleSection;
namespace st = orvane::settings;
namespace sa = orvane::gui::startup_appearance;
namespace sc = orvane::gui::shortcuts;

enum ToastKind { InfoToast, SuccessToast, WarningToast };

constexpr char kStartupText[] =
    "Opening the window never takes your keyboard focus, and it stays behind anything running fullscreen, so "
    "signing in can't pull you out of a game.  The hello is a small card at the top of the screen with a button to "
    "plan today.  A new day arrives the same way when Orvane was left running overnight.  You can change this from "
    "the tray icon too.";
constexpr char kSplashTip[] =
    "The small animated card while Orvane is loading.  On by default for a manual launch; off by default when "
    "Windows starts Orvane at login.";
constexpr char kSplashTipElsewhere[] =
    "The small animated card while Orvane is loading.  On by default for a manual launch; off by default when "
    "Orvane starts at login.";
constexpr char kAccessibilityText[] =
    "Make Orvane easier to read.  UI size enlarges the whole interface; high-contrast brightens text and borders.";
constexpr char kHighContrastTip[] =
    "Brighten text to white and strengthen borders across the app.  Applies immediately.";
constexpr char kReduceMotionTip[] =
    "Strip fades, slides, confetti, and glow pulses for a calmer, still UI.  Applies immediately.";
constexpr char kReopenTip[] =
    "Start back on whichever tab you were using last time, instead of always landing on Today.";
constexpr char kReadableTip[] =
    "Switch the interface to a wider, more legible font (Verdana). Takes effect after you restart Orvane.";
constexpr char kFullscreenTip[] =
    "When you're in a fullscreen app, whether a video player (Netflix, Crunchyroll, YouTube), a game or a "
    "presentation, Orvane holds its nudges, self-care prompts, and learning cards. (Reminders you set yourself "
    "still fire.)";
constexpr char kAutoQuietTip[] =
    "When your microphone is in use, on a video call, voice chat or dictation, Orvane holds its nudges + overlays "
    "so it never interrupts a meeting or pops over a screen-share.\n"
    "It reads ONLY the Windows mic on/off state, never any audio, and resumes shortly after the mic frees.";
constexpr char kAutoQuietTipElsewhere[] =
    "When your microphone is in use, on a video call, voice chat or dictation, Orvane holds its nudges + overlays "
    "so it never interrupts a meeting or pops over a screen-share.\n"
    "It reads ONLY whether a program records from the mic, never any audio, and resumes shortly after the mic frees.";
constexpr char kShortcutsIntro[] =
    "Every global hotkey in one place.  Click a shortcut and press the new keys.  Changes apply instantly, no "
    "restart.";

constexpr char kIntroStyle[] = "QLabel { color: #6E7480; font-size: 11px; background: transparent; }";
constexpr char kAmberStyle[] = "QLabel { color: #F2C230; font-size: 11px; background: transparent; }";

QLabel* appearance_label(const QString& text, const char* style = nullptr, bool wrap = false) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    if (style) theme::palettes::set_stylesheet(l, QString::fromLatin1(style));
    return l;
}

QPushButton* appearance_secondary(const QString& text, bool compact = false) {
    auto* b = new QPushButton(text);
    b->setProperty("secondary", true);
    if (compact) b->setProperty("compact", true);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QComboBox* appearance_choices(const std::vector<std::pair<const char*, const char*>>& items) {
    auto* combo = new QComboBox;
    for (const auto& [label, data] : items) combo->addItem(QString::fromUtf8(label), QString::fromLatin1(data));
    return combo;
}

QFormLayout* appearance_form(QWidget* host, int spacing) {
    auto* form = new QFormLayout(host);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(spacing);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // A label sits level with its control, however tall the control.
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

// The stored word as one of the list's items (compared in lower case), else
// the first item.
Conversion word_of(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemData(i).toString();
    Conversion c;
    c.to_shown = [items](const json& stored) -> QVariant {
        const QString v = stored.is_string() ? QString::fromStdString(stored.get<std::string>()).trimmed().toLower()
                                             : QString();
        return items.contains(v) ? v : items.value(0);
    };
    return c;
}

void select_data(QComboBox* combo, const QString& data) {
    const int i = combo->findData(data);
    combo->setCurrentIndex(i < 0 ? 0 : i);
}

}  // namespace

// ------------------------------------------------------------ free helpers

QString logon_label() {
    return os::on_windows() ? QStringLiteral("Start Orvane when I log in to Windows")
                            : QStringLiteral("Start Orvane when I log in");
}

QString startup_mode_disabled_tip() {
    return QStringLiteral("Turn on \"%1\" to choose how it shows up.").arg(logon_label());
}

QString accent_swatch_qss(const QString& color, bool selected) {
    return QStringLiteral(
               // 18 px inside a 2 px ring: 22 by 22 in all, whatever the
               // application's button rules ask.
               "QPushButton#accentSwatch { min-width: 18px; max-width: 18px; min-height: 18px; max-height: 18px;"
               " margin: 0px; padding: 0px; border-radius: 11px; background: %1; border: 2px solid %2; }")
        .arg(color, selected ? QStringLiteral("#FFFFFF") : QStringLiteral("rgba(255, 255, 255, 0.18)"));
}

std::optional<QString> normalize_custom_accent(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#'))) t.remove(0, 1);
    if (t.size() != 3 && t.size() != 6) return std::nullopt;
    for (QChar ch : t)
        if (!ch.isDigit() && !QStringLiteral("abcdefABCDEF").contains(ch)) return std::nullopt;
    const auto rgb = theme::palettes::parse_color(t);
    if (!rgb) return std::nullopt;
    return theme::palettes::to_hex(*rgb).toLower();
}

// ------------------------------------------------------------------ class

AppearanceSettings::AppearanceSettings(controls::UiPorts& ui, AppearanceWindow window, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)) {
    if (!w_.signed_in || !w_.set_api_key || !w_.check_api_key)
        throw std::invalid_argument("the Appearance section needs the session check, the key store and the key check");
}

void AppearanceSettings::install(SettingsServices& services) {
    QPointer<AppearanceSettings> self(this);
    const auto add = [&](const char* title,
                         CollapsibleSection* (AppearanceSettings::*make)(SettingsPage&, QWidget*)) {
        services.sections[QString::fromLatin1(title)] = [self, make](SettingsPage& page, QWidget* p) {
            return self ? (self.data()->*make)(page, p) : nullptr;
        };
    };
    add(kAppearanceTitle, &AppearanceSettings::make_appearance_section);
    add(kShortcutsTitle, &AppearanceSettings::make_shortcuts_section);
    add(kAccessibilityTitle, &AppearanceSettings::make_accessibility_section);
    services.hooks.refresh_accent_swatches = [self] {
        if (self) self->refresh_accent_swatches();
    };
}

CollapsibleSection* AppearanceSettings::new_section(const QString& title, QWidget* parent) const {
    return new CollapsibleSection(
        title, parent, surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
}

void AppearanceSettings::toast(int kind, const QString& text) {
    try {
        QWidget* over = page_ && page_->settings_root ? page_->settings_root->window() : nullptr;
        if (!over) return;
        ui_.toast(over,
                  kind == SuccessToast   ? QStringLiteral("success")
                  : kind == WarningToast ? QStringLiteral("warning")
                                         : QStringLiteral("info"),
                  text);
    } catch (const std::exception&) {
        // A toast that cannot show changes nothing that was saved.
        log_caught("appearance settings toast");
    }
}

HotkeyService* AppearanceSettings::hotkey_service() const {
    try {
        return w_.hotkeys ? w_.hotkeys() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void AppearanceSettings::apply_theme_now() {
    if (!page_) return;
    try {
        ConfigManager* config = page_->config();
        const QString theme = config ? QString::fromStdString(st::theme.get(*config)) : QStringLiteral("dark");
        page_->services().shell.apply_theme(theme);
    } catch (const std::exception&) {
        log_caught("appearance: apply theme");
    }
}

// --------------------------------------------------- APPEARANCE & COMPANION

CollapsibleSection* AppearanceSettings::make_appearance_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    ConfigManager* config = page.config();
    auto* section = new_section(QString::fromLatin1(kAppearanceTitle), parent);
    auto* host = new QWidget;
    auto* form = appearance_form(host, 10);

    // 1. Theme: always opens on Dark, whatever was saved.
    auto* theme = appearance_choices({{"Dark", "dark"}, {"Light (coming soon)", "light"}});
    theme->setCurrentIndex(0);
    connect(theme, &QComboBox::currentIndexChanged, this, [this](int) { autosave_theme(); });
    form->addRow(appearance_label(QStringLiteral("Theme:")), theme);
    c_.theme = theme;

    // 2. Accent: one swatch per preset, then Custom….
    auto* swatches = new QWidget;
    auto* row = new QHBoxLayout(swatches);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto& labels = theme::palettes::PRESET_LABELS();
    c_.accent_swatches.clear();
    for (const auto& [name, color] : theme::palettes::PRESETS()) {
        auto* swatch = new QPushButton;
        swatch->setObjectName(QStringLiteral("accentSwatch"));
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setFixedSize(22, 22);
        QString tip = name;
        for (const auto& [n, label] : labels)
            if (n == name && !label.isEmpty()) tip = label;
        swatch->setToolTip(tip);
        swatch->setProperty("hexv", color);
        swatch->setProperty("preset", name);
        connect(swatch, &QPushButton::clicked, this, [this, preset = name] { set_accent_palette(preset); });
        row->addWidget(swatch);
        c_.accent_swatches.emplace_back(swatch);
    }
    auto* custom = appearance_secondary(QStringLiteral("Custom\u2026"));
    connect(custom, &QPushButton::clicked, this, [this] { pick_custom_accent(); });
    row->addWidget(custom);
    row->addStretch(1);
    c_.custom_accent = custom;
    form->addRow(appearance_label(QStringLiteral("Accent color:")), swatches);
    refresh_accent_swatches();

    // 3-6. The companion window's look, each written as it changes.
    auto* style = appearance_choices({{"Floating card (compact, draggable)", "floating"},
                                      {"Sidebar (snaps to screen edge)", "sidebar"},
                                      {"Bubble (collapsed shortcut)", "bubble"}});
    page.bind(st::chat_widget_mode, style, word_of(style), BindOptions{.write_on_change = false});
    connect(style, &QComboBox::currentIndexChanged, this, [this, style](int) {
        if (autosave_chat_widget(QStringLiteral("mode"), style->currentData().toString().toStdString()) && page_)
            page_->mark_synced(style);
    });
    form->addRow(appearance_label(QStringLiteral("Companion style:")), style);
    c_.companion_style = style;

    auto* position = appearance_choices({{"Right edge", "right"}, {"Left edge", "left"}});
    page.bind(st::chat_widget_position, position, word_of(position), BindOptions{.write_on_change = false});
    connect(position, &QComboBox::currentIndexChanged, this, [this, position](int) {
        if (autosave_chat_widget(QStringLiteral("position"), position->currentData().toString().toStdString()) &&
            page_)
            page_->mark_synced(position);
    });
    form->addRow(appearance_label(QStringLiteral("Sidebar position:")), position);
    c_.sidebar_position = position;

    const auto look_box = [&](const QString& text, const settings::Entry& entry, const char* key) {
        auto* box = new QCheckBox(text);
        page.bind(entry, box, {}, BindOptions{.write_on_change = false});
        connect(box, &QCheckBox::toggled, this, [this, box, key](bool on) {
            if (autosave_chat_widget(QString::fromLatin1(key), on) && page_) page_->mark_synced(box);
        });
        form->addRow(box);
        return box;
    };
    c_.always_on_top = look_box(QStringLiteral("Always on top"), st::chat_widget_always_on_top, "always_on_top");
    c_.show_on_startup =
        look_box(QStringLiteral("Show companion on app startup"), st::chat_widget_show_on_startup, "show_on_startup");

    // 7-8. Start at log-on, and how Orvane shows up then.
    auto* logon = new QCheckBox(logon_label());
    page.bind(st::start_on_windows_login, logon, {}, BindOptions{.write_on_change = false});
    connect(logon, &QCheckBox::toggled, this, [this](bool on) { on_autostart_toggled(on); });
    form->addRow(logon);
    c_.logon = logon;

    auto* mode = new QComboBox;
    for (const auto& m : sa::mode_order()) mode->addItem(sa::label_for(m), QString::fromStdString(m));
    select_data(mode, QString::fromStdString(sa::saved_mode(config)));
    connect(mode, &QComboBox::currentIndexChanged, this, [this](int) { save_startup_appearance(); });
    form->addRow(appearance_label(QStringLiteral("When I log in:")), mode);
    c_.startup_mode = mode;

    // 9-10.
    form->addRow(appearance_label(QString::fromLatin1(kStartupText), kMutedSmallLabelStyle, true));
    auto* splash = new QCheckBox(QStringLiteral("Show the splash when Orvane starts"));
    splash->setToolTip(QString::fromLatin1(os::on_windows() ? kSplashTip : kSplashTipElsewhere));
    bool splash_on = true;
    if (config) {
        const json v = config->get({"settings", sa::SPLASH_SETTING_KEY});
        // Unset (or null): ticked, as a manual start shows it.
        if (v.is_boolean()) splash_on = v.get<bool>();
        else if (v.is_number()) splash_on = v.get<double>() != 0.0;
    }
    splash->setChecked(splash_on);
    connect(splash, &QCheckBox::toggled, this, [this](bool on) { on_splash_toggled(on); });
    form->addRow(splash);
    c_.splash = splash;

    section->addWidget(host);
    sync_startup_mode_enabled();
    return section;
}

void AppearanceSettings::autosave_theme() {
    if (!page_ || !c_.theme) return;
    const QString value = c_.theme->currentData().toString();
    if (value == QLatin1String("light")) {
        {
            const QSignalBlocker block(c_.theme);
            c_.theme->setCurrentIndex(0);
        }
        toast(InfoToast, QString::fromUtf8(kLightModeToast));
        return;
    }
    try {
        if (!st::theme.set_json(*page_->config(), json(value.toStdString()))) return;
    } catch (const std::exception&) {
        log_caught("appearance: theme");
        return;
    }
    try {
        page_->services().shell.apply_theme(value);
    } catch (const std::exception&) {
        log_caught("appearance: apply theme");
    }
    page_->show_saved_toast();
    page_->poll_notes();
}

void AppearanceSettings::set_accent_palette(const QString& name, const QString& custom_hex) {
    ConfigManager* config = page_ ? page_->config() : nullptr;
    if (config) {
        try {
            if (!custom_hex.isEmpty()) {
                // Only "#rrggbb" is ever stored, whatever form it came in.
                if (const auto hex = normalize_custom_accent(custom_hex))
                    page_->autosave(st::ui_accent, json(hex->toStdString()));
            } else if (!name.isEmpty()) {
                const QString preset = name.trimmed().toLower();
                if (theme::palettes::preset_color(preset)) {
                    // The preset must not stay hidden behind an older custom colour.
                    page_->autosave(st::ui_palette, json(preset.toStdString()));
                    page_->autosave(st::ui_accent, json(""));
                }
            }
        } catch (const std::exception&) {
            log_caught("appearance: accent");
        }
    }
    if (page_) {
        try {
            page_->services().foundation.apply_accents();
        } catch (const std::exception&) {
            log_caught("appearance: apply accent");
        }
    }
    refresh_accent_swatches();
    toast(InfoToast, QString::fromUtf8(kAccentToast));
}

void AppearanceSettings::set_accent_from_text(const QString& value) {
    const QString v = value.trimmed();
    const bool hex_digits = (v.size() == 3 || v.size() == 6) && normalize_custom_accent(v).has_value();
    if (v.startsWith(QLatin1Char('#')) || hex_digits) set_accent_palette(QString(), v);
    else set_accent_palette(v.toLower());
}

namespace {

// The toolkit's colour picker without its buttons or window, inside the
// program's own card, so it is dark like every other question; the card's
// OK and Cancel answer for it.  An invalid colour is a cancel.
QColor pick_color_on_card(controls::UiPorts& ui, const QColor& initial, QWidget* parent, const QString& title) {
    auto* picker = new QColorDialog(initial);
    picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    picker->setWindowFlags(Qt::Widget);
    controls::ModalOptions options;
    options.extra_widget = picker;
    controls::ZuveveModal card(parent, title, QString(), options);
    picker->show();
    if (ui.run_dialog(card) != QDialog::Accepted) return {};
    return picker->currentColor();
}

}  // namespace

void AppearanceSettings::pick_custom_accent() {
    ConfigManager* config = page_ ? page_->config() : nullptr;
    const QColor initial(theme::palettes::resolve_accent(config));
    QWidget* over = page_ && page_->settings_root ? page_->settings_root->window() : nullptr;
    QColor chosen;
    try {
        chosen = pick_color_on_card(ui_, initial, over, QString::fromLatin1(kAccentDialogTitle));
    } catch (const std::exception&) {
        log_caught("appearance: colour dialog");
        return;
    }
    if (!chosen.isValid()) return;
    set_accent_palette(QString(), chosen.name(QColor::HexRgb).toLower());
}

void AppearanceSettings::refresh_accent_swatches() {
    ConfigManager* config = page_ ? page_->config() : nullptr;
    const QString active = theme::palettes::resolve_accent(config).toLower();
    for (const auto& swatch : c_.accent_swatches) {
        if (!swatch) continue;
        const QString color = swatch->property("hexv").toString();
        const bool selected = color.toLower() == active;
        swatch->setProperty("selected", selected);
        // Its true colour: no accent recolouring.
        theme::palettes::set_raw_stylesheet(swatch, accent_swatch_qss(color, selected));
        // The ring is drawn inside the 22 px, never around it.
        swatch->setFixedSize(22, 22);
    }
}

bool AppearanceSettings::autosave_chat_widget(const QString& key, const json& value) {
    if (!page_ || !page_->config()) return false;
    const settings::Entry* entry = settings::find("chat_widget." + key.toStdString());
    if (!entry) return false;
    try {
        if (!entry->set_json(*page_->config(), value)) return false;
    } catch (const std::exception&) {
        log_caught("appearance: companion look");
        return false;
    }
    try {
        QWidget* chat = w_.chat_window ? w_.chat_window() : nullptr;
        if (chat) {
            const bool visible = chat->isVisible();
            if (w_.chat_apply_theme) w_.chat_apply_theme();
            if (visible && w_.chat_show_and_raise) w_.chat_show_and_raise();
        }
    } catch (const std::exception&) {
        log_caught("appearance: companion window");
    }
    page_->show_saved_toast();
    return true;
}

std::string AppearanceSettings::startup_mode_value() const {
    if (c_.startup_mode && c_.startup_mode->currentIndex() >= 0)
        return launch::normalize_mode(json(c_.startup_mode->currentData().toString().toStdString()));
    return sa::saved_mode(page_ ? page_->config() : nullptr);
}

void AppearanceSettings::sync_startup_mode_enabled(std::optional<bool> on) {
    if (!c_.startup_mode) return;
    const bool enabled = on.value_or(c_.logon ? c_.logon->isChecked() : true);
    c_.startup_mode->setEnabled(enabled);
    c_.startup_mode->setToolTip(enabled ? QString() : startup_mode_disabled_tip());
}

void AppearanceSettings::on_autostart_toggled(bool on) {
    if (!page_ || !page_->config()) return;
    ConfigManager& config = *page_->config();
    const std::string mode = startup_mode_value();
    bool done = false;
    try {
        done = sa::save_start_at_logon(config, on, [&mode](bool want, const std::string&) {
            // A fresh entry for the mode the list shows.
            return autostart::set_enabled(want, std::nullopt, mode);
        });
    } catch (const std::exception&) {
        log_caught("appearance: start at log-on");
    }
    if (!done) {
        // The entry did not follow: the box and the key say what is true.
        try {
            st::start_on_windows_login.set(config, !on);
        } catch (const std::exception&) {
            log_caught("appearance: start at log-on");
        }
        if (c_.logon) {
            const QSignalBlocker block(c_.logon);
            c_.logon->setChecked(!on);
        }
        toast(WarningToast, QString::fromUtf8(kLogonFailedToast));
        on = !on;
    }
    if (c_.logon) page_->mark_synced(c_.logon);
    sync_startup_mode_enabled(on);
    page_->poll_notes();
}

void AppearanceSettings::save_startup_appearance() {
    if (!page_ || !page_->config()) return;
    try {
        sa::save_mode(*page_->config(), json(startup_mode_value()));
    } catch (const std::exception& e) {
        log::warningf("startup appearance save failed: %s", e.what());
        return;
    }
    page_->show_saved_toast();
}

void AppearanceSettings::refresh_startup_mode_combo() {
    if (!c_.startup_mode) return;
    const int i = c_.startup_mode->findData(QString::fromStdString(sa::saved_mode(page_ ? page_->config() : nullptr)));
    if (i < 0 || i == c_.startup_mode->currentIndex()) return;
    const QSignalBlocker block(c_.startup_mode);
    c_.startup_mode->setCurrentIndex(i);
}

void AppearanceSettings::on_splash_toggled(bool on) {
    if (!page_ || !page_->config()) return;
    try {
        page_->config()->set({"settings", sa::SPLASH_SETTING_KEY}, on);
    } catch (const std::exception&) {
        log_caught("appearance: splash");
        return;
    }
    page_->show_saved_toast();
    page_->poll_notes();
}

// ------------------------------------------------------------ ACCESSIBILITY

CollapsibleSection* AppearanceSettings::make_accessibility_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    auto* section = new_section(QString::fromLatin1(kAccessibilityTitle), parent);
    auto* host = new QWidget;
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);

    box->addWidget(appearance_label(QString::fromLatin1(kAccessibilityText), kMutedSmallLabelStyle, true));

    auto* scale_host = new QWidget;
    auto* scale_form = appearance_form(scale_host, 8);
    auto* scale = appearance_choices({{"Normal", "normal"}, {"Large (115%)", "large"}, {"Larger (130%)", "larger"}});
    page.bind(st::ui_scale, scale, word_of(scale), BindOptions{.write_on_change = false});
    connect(scale, &QComboBox::currentIndexChanged, this, [this](int index) { on_ui_scale_changed(index); });
    scale_form->addRow(appearance_label(QStringLiteral("UI size:")), scale);
    box->addWidget(scale_host);
    c_.ui_scale = scale;

    auto* note = appearance_label(QString(), kAmberStyle, true);
    note->hide();
    box->addWidget(note);
    c_.scale_note = note;

    const auto check = [&](const QString& text, const char* tip, const settings::Entry& entry, bool own_handler) {
        auto* b = new QCheckBox(text);
        b->setToolTip(QString::fromUtf8(tip));
        page.bind(entry, b, {}, BindOptions{.write_on_change = !own_handler});
        box->addWidget(b);
        return b;
    };
    c_.high_contrast = check(QStringLiteral("High-contrast mode"), kHighContrastTip, st::high_contrast, true);
    connect(c_.high_contrast, &QCheckBox::toggled, this, [this](bool on) { on_high_contrast_changed(on); });
    c_.reduce_motion = check(QStringLiteral("Reduce motion"), kReduceMotionTip, st::reduce_motion, true);
    connect(c_.reduce_motion, &QCheckBox::toggled, this, [this](bool on) { on_reduce_motion_changed(on); });
    c_.reopen_last_tab =
        check(QStringLiteral("Reopen my last tab on launch"), kReopenTip, st::reopen_last_tab, false);
    c_.readable_font = check(QStringLiteral("Use a more readable font"), kReadableTip, st::readable_font, true);
    connect(c_.readable_font, &QCheckBox::toggled, this, [this](bool on) { on_readable_font_changed(on); });
    c_.suppress_fullscreen = check(QStringLiteral("Don't show overlays while an app is fullscreen"), kFullscreenTip,
                                   st::suppress_when_fullscreen, false);
    page.register_setting_target(QString::fromLatin1(kSuppressFullscreenAnchor), c_.suppress_fullscreen);
    box->addWidget(page.setting_conflict_slot({QString::fromLatin1(kSuppressFullscreenAnchor)}));
    c_.auto_quiet =
        check(QStringLiteral("Auto-quiet during calls (mic in use)"), os::on_windows() ? kAutoQuietTip : kAutoQuietTipElsewhere,
              st::auto_quiet_in_call, false);

    section->addWidget(host);
    return section;
}

void AppearanceSettings::on_ui_scale_changed(int index) {
    if (!page_ || !c_.ui_scale) return;
    QString value = c_.ui_scale->itemData(index).toString();
    if (value.isEmpty()) value = QStringLiteral("normal");
    if (page_->autosave(st::ui_scale, json(value.toStdString()))) page_->mark_synced(c_.ui_scale);
    if (c_.scale_note) {
        c_.scale_note->setText(QString::fromLatin1(value == QLatin1String("normal") ? kScaleNormalNote
                                                                                     : kScaleOtherNote));
        c_.scale_note->show();
    }
}

void AppearanceSettings::on_high_contrast_changed(bool on) {
    if (!page_) return;
    if (page_->autosave(st::high_contrast, on)) page_->mark_synced(c_.high_contrast);
    apply_theme_now();
}

void AppearanceSettings::on_reduce_motion_changed(bool on) {
    if (!page_) return;
    if (page_->autosave(st::reduce_motion, on)) page_->mark_synced(c_.reduce_motion);
    theme::motion::set_reduce_motion(on);
}

void AppearanceSettings::on_readable_font_changed(bool on) {
    if (!page_) return;
    if (page_->autosave(st::readable_font, on)) page_->mark_synced(c_.readable_font);
    toast(InfoToast, QString::fromLatin1(kFontToast));
}

// ---------------------------------------------------------- personal AI key

void AppearanceSettings::autosave_api_key(SettingsPage& page, QLineEdit* field) {
    ConfigManager* config = page.config();
    if (!field || !config) return;
    const std::string key = field->text().trimmed().toStdString();
    try {
        w_.set_api_key(key);
    } catch (const std::exception&) {
        // Never the key itself in the log.
        log_caught("appearance: api key");
        return;
    }
    try {
        if (!key.empty()) st::auth_mode.set(*config, "byok");
        else if (w_.signed_in())
            st::auth_mode.set(*config, "hosted");
    } catch (const std::exception&) {
        log_caught("appearance: auth mode");
    }
    try {
        if (w_.invalidate_ai_clients) w_.invalidate_ai_clients();
    } catch (const std::exception&) {
        log_caught("appearance: invalidate clients");
    }
    page.poll_notes();
    key_page_ = &page;
    tell_key_outcome(*config, key);
}

namespace {

// Where the key is, in the words the vendor's verdict goes with: the same
// as the section and the toast before it say.
QString key_place_words(SecretPlace place) {
    switch (place) {
        case SecretPlace::Keyring: return QString::fromLatin1(kKeyIsSaved);
        case SecretPlace::Waiting: return QString::fromLatin1(kKeyIsSavedOnceAnswered).arg(credential_store_name());
        default: return QString::fromLatin1(kKeyIsInMemoryOnly);
    }
}

}  // namespace

void AppearanceSettings::tell_key_outcome(ConfigManager& config, const std::string& key) {
    key_write_waiting_ = false;
    if (key.empty()) {
        if (key_page_) key_page_->show_saved_toast();
        toast(InfoToast, QString::fromLatin1(kKeyRemovedToast));
        return;
    }
    // "Saved" only for a key the store holds: one kept in memory, or still
    // waiting for the keyring, is not saved yet.
    switch (config.api_key_place()) {
        case SecretPlace::Keyring:
            if (key_page_) key_page_->show_saved_toast();
            toast(InfoToast, QString::fromUtf8(kKeySavedToast).arg(credential_store_name()));
            break;
        case SecretPlace::Waiting:
            key_write_waiting_ = true;
            key_config_ = &config;
            if (CredentialService* keyring = CredentialService::current())
                connect(keyring, &CredentialService::entry_changed, this, &AppearanceSettings::on_key_write_answer,
                        Qt::UniqueConnection);
            toast(InfoToast, QString::fromUtf8(kKeyWaitingToast).arg(credential_store_name()));
            break;
        default:
            // Said here, so the notice of the start-up does not say it again.
            mark_kept_in_memory_told(CredentialKind::ApiKey);
            toast(WarningToast, kept_in_memory_text(CredentialKind::ApiKey));
            break;
    }
    QPointer<AppearanceSettings> self(this);
    ConfigManager* cfg = &config;
    try {
        w_.check_api_key(key, [self, cfg](int verdict) {
            if (!self) return;
            const QString kept = key_place_words(cfg->api_key_place());
            switch (static_cast<ai::KeyVerdict>(verdict)) {
                case ai::KeyVerdict::Accepted: self->toast(SuccessToast, QString::fromLatin1(kKeyAcceptedToast)); break;
                case ai::KeyVerdict::Refused: self->toast(WarningToast, QString::fromLatin1(kKeyRefusedToast)); break;
                case ai::KeyVerdict::Unreachable:
                    self->toast(WarningToast, QString::fromLatin1(kKeyUnreachableToast).arg(kept));
                    break;
                case ai::KeyVerdict::Unsure:
                    self->toast(InfoToast, QString::fromLatin1(kKeyUnsureToast).arg(kept));
                    break;
            }
        });
    } catch (const std::exception&) {
        log_caught("appearance: api key check");
    }
}

void AppearanceSettings::on_key_write_answer() {
    if (!key_write_waiting_ || !key_config_) return;
    const SecretPlace place = key_config_->api_key_place();
    if (place == SecretPlace::Waiting) return;
    key_write_waiting_ = false;
    if (place == SecretPlace::Keyring) {
        if (key_page_) key_page_->show_saved_toast();
        toast(InfoToast, QString::fromUtf8(kKeySavedNowToast).arg(credential_store_name()));
    } else if (mark_kept_in_memory_told(CredentialKind::ApiKey)) {
        toast(WarningToast, kept_in_memory_text(CredentialKind::ApiKey));
    }
}

// ------------------------------------------------------- KEYBOARD SHORTCUTS

CollapsibleSection* AppearanceSettings::make_shortcuts_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    ConfigManager* config = page.config();
    auto* section = new CollapsibleSection(
        QString::fromLatin1(kShortcutsTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
    auto* host = new QWidget;
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);

    box->addWidget(appearance_label(QString::fromLatin1(kShortcutsIntro), kIntroStyle, true));

    auto* buttons = new QHBoxLayout;
    auto* cheat = appearance_secondary(QStringLiteral("Show cheat sheet"));
    connect(cheat, &QPushButton::clicked, this, [this] { show_shortcuts_cheatsheet(); });
    auto* reset_all = appearance_secondary(QStringLiteral("Reset all"));
    reset_all->setToolTip(QStringLiteral("Restore every shortcut to its default"));
    connect(reset_all, &QPushButton::clicked, this, [this] { reset_all_shortcuts(); });
    buttons->addWidget(cheat);
    buttons->addStretch(1);
    buttons->addWidget(reset_all);
    box->addLayout(buttons);
    c_.show_cheat_sheet = cheat;
    c_.reset_all = reset_all;

    auto* rows = new QWidget;
    auto* form = appearance_form(rows, 7);
    c_.shortcut_buttons.clear();
    c_.shortcut_resets.clear();
    for (const auto& r : sc::hotkeys()) {
        const QString key = QString::fromLatin1(r.key);
        shortcut_defaults_[key] = r.combo;
        std::string stored;
        if (config) {
            const json v = config->get({"settings", r.key});
            if (v.is_string()) stored = v.get<std::string>();
        }
        if (QString::fromStdString(stored).trimmed().isEmpty()) stored = r.combo;
        auto* capture = new sc::KeyCaptureButton(stored);
        capture->setToolTip(surfaces::plain_tip(sc::hotkey_description(r)));
        connect(capture, &sc::KeyCaptureButton::captured, this,
                [this, key](const QString& combo) { on_shortcut_captured(key, combo); });
        auto* reset = appearance_secondary(QStringLiteral("\u21BA"), true);
        reset->setToolTip(QStringLiteral("Reset to default"));
        connect(reset, &QPushButton::clicked, this, [this, key] { reset_shortcut(key); });
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        h->addWidget(capture, 1);
        h->addWidget(reset);
        form->addRow(appearance_label(QString::fromUtf8(r.label) + QLatin1Char(':')), line);
        // The row follows a chord written elsewhere (the Write and Rewrite
        // fields of QUICK CAPTURE edit two of these keys); it never writes
        // through the binding, only through its own capture and reset.
        if (const settings::Entry* entry = settings::find("settings." + std::string(r.key))) {
            QPointer<sc::KeyCaptureButton> b(capture);
            const std::string fallback = r.combo;
            Conversion chord;
            chord.to_shown = [fallback](const json& v) -> QVariant {
                const QString t = v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
                return t.trimmed().isEmpty() ? QString::fromStdString(fallback) : t;
            };
            page.bind_control(
                *entry, capture, [b] { return b ? QVariant(QString::fromStdString(b->combo())) : QVariant(); },
                [this, b](const QVariant& v) {
                    if (!b) return;
                    b->set_combo(v.toString().toStdString());
                    if (c_.shortcut_conflicts) check_shortcut_conflicts();
                },
                std::move(chord));
        }
        c_.shortcut_buttons[key] = capture;
        c_.shortcut_resets[key] = reset;
    }
    box->addWidget(rows);

    auto* conflicts = appearance_label(QString(), kAmberStyle, true);
    box->addWidget(conflicts);
    c_.shortcut_conflicts = conflicts;

    section->addWidget(host);
    check_shortcut_conflicts();
    return section;
}

bool AppearanceSettings::save_chord(const QString& key, const std::string& chord) {
    if (!page_ || !page_->config()) return false;
    const std::string path = "settings." + key.toStdString();
    if (const settings::Entry* entry = settings::find(path)) return page_->autosave(*entry, json(chord));
    // A hotkey the registry does not list: written as it stands.
    try {
        page_->config()->set({"settings", key.toStdString()}, chord);
    } catch (const std::exception&) {
        log_caught("appearance: shortcut");
        return false;
    }
    page_->show_saved_toast();
    page_->poll_notes();
    return true;
}

void AppearanceSettings::on_shortcut_captured(const QString& key, const QString& combo_text) {
    auto it = c_.shortcut_buttons.find(key);
    if (it == c_.shortcut_buttons.end() || !it->second || !page_) return;
    sc::KeyCaptureButton* button = it->second;
    ConfigManager* config = page_->config();
    const std::string k = key.toStdString();
    const std::string combo = combo_text.trimmed().toStdString();
    const std::string before = sc::combo_for(k, config);
    // A chord another row holds would leave one of the two tools dead.
    if (const auto clash = sc::find_conflict(config, k, combo)) {
        button->set_combo(before);
        if (c_.shortcut_conflicts)
            c_.shortcut_conflicts->setText(
                QString::fromLatin1(sc::CLASH_WARNING).arg(sc::pretty_combo(combo), clash->second));
        return;
    }
    if (HotkeyService* hotkeys = hotkey_service()) {
        try {
            const bool bound = hotkeys->rebind(k, combo);
            if (!bound && hotkeys->is_registered(k)) {
                // Refused by the system: the old chord is still in force.
                button->set_combo(before);
                if (c_.shortcut_conflicts) {
                    const char* refused = os::on_windows() ? sc::REFUSED_WARNING_WINDOWS : sc::REFUSED_WARNING_OTHER;
                    c_.shortcut_conflicts->setText(QString::fromLatin1(refused).arg(sc::pretty_combo(combo)));
                }
                return;
            }
        } catch (const std::exception&) {
            log_caught("appearance: rebind");
        }
    }
    button->set_combo(combo);
    save_chord(key, combo);
    page_->mark_synced(button);
    check_shortcut_conflicts();
}

void AppearanceSettings::reset_shortcut(const QString& key, bool recheck) {
    auto it = c_.shortcut_buttons.find(key);
    if (it == c_.shortcut_buttons.end() || !it->second) return;
    const auto d = shortcut_defaults_.find(key);
    const std::string chord = d == shortcut_defaults_.end() ? std::string() : d->second;
    it->second->set_combo(chord);
    save_chord(key, chord);
    if (page_) page_->mark_synced(it->second);
    if (HotkeyService* hotkeys = hotkey_service()) {
        try {
            hotkeys->rebind(key.toStdString(), chord);
        } catch (const std::exception&) {
            log_caught("appearance: rebind");
        }
    }
    if (recheck) check_shortcut_conflicts();
}

void AppearanceSettings::reset_all_shortcuts() {
    for (const auto& r : sc::hotkeys()) reset_shortcut(QString::fromLatin1(r.key), false);
    check_shortcut_conflicts();
    toast(SuccessToast, QString::fromUtf8(kShortcutsResetToast));
}

void AppearanceSettings::check_shortcut_conflicts() {
    ++conflict_checks_;
    if (!c_.shortcut_conflicts) return;
    std::vector<std::string> seen, repeated;
    for (const auto& r : sc::hotkeys()) {
        const auto it = c_.shortcut_buttons.find(QString::fromLatin1(r.key));
        if (it == c_.shortcut_buttons.end() || !it->second) continue;
        const std::string chord = QString::fromStdString(it->second->combo()).trimmed().toLower().toStdString();
        if (chord.empty()) continue;
        if (std::find(seen.begin(), seen.end(), chord) != seen.end()) {
            if (std::find(repeated.begin(), repeated.end(), chord) == repeated.end()) repeated.push_back(chord);
        } else {
            seen.push_back(chord);
        }
    }
    if (repeated.empty()) {
        c_.shortcut_conflicts->clear();
        return;
    }
    QStringList shown;
    for (const auto& chord : repeated) shown << sc::pretty_combo(chord);
    c_.shortcut_conflicts->setText(QString::fromLatin1(kConflictPrefix) + shown.join(QStringLiteral(", ")) +
                                   QString::fromLatin1(kConflictSuffix));
}

void AppearanceSettings::show_shortcuts_cheatsheet() {
    try {
        QWidget* over = page_ && page_->settings_root ? page_->settings_root->window() : nullptr;
        auto* sheet = new sc::ShortcutsCheatSheet(page_ ? page_->config() : nullptr, hotkey_service(), over);
        sheet->setAttribute(Qt::WA_DeleteOnClose, true);
        if (c_.cheat_sheet) c_.cheat_sheet->close();
        c_.cheat_sheet = sheet;
        sheet->show_centered();
    } catch (const std::exception&) {
        log_caught("appearance: cheat sheet");
    }
}

}  // namespace orvane::gui::settings_page
