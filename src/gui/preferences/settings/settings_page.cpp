#include "gui/preferences/settings/settings_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

#include "core/caught.h"
#include "core/config_events.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::settings_page {

namespace {

using surfaces::CollapsibleSection;

// The header's title as the person reads it: the padding off, a doubled
// ampersand (the button's escape) as one.
QString shown_title(const CollapsibleSection* section) {
    if (!section || !section->header()) return {};
    return section->header()->text().trimmed().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QVariant json_to_variant(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return QVariant::fromValue(v.get<long long>());
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return {};
}

json variant_to_json(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString().toStdString();
    case QMetaType::QStringList: {
        json out = json::array();
        for (const QString& item : v.toStringList()) out.push_back(item.toStdString());
        return out;
    }
    default:
        return nullptr;
    }
}

// Equal as settings compare: numbers by value whatever their kind.
bool same_value(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) < 1e-9;
    return a == b;
}

bool same_shown(const QVariant& a, const QVariant& b) { return same_value(variant_to_json(a), variant_to_json(b)); }

// Whether a key names that entry of the settings section.
bool is_key(const QString& key, const settings::Entry& entry) {
    return key == QLatin1String(entry.key().data(), static_cast<qsizetype>(entry.key().size()));
}

bool on_gui_thread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

constexpr char kToastStyle[] =
    "QLabel { background: #1f3a2c; color: #7befc4; border: 1px solid #2c5b43; border-radius: 14px;"
    " padding: 5px 13px; font-size: 11px; font-weight: 600; }";
constexpr char kToastWarningStyle[] =
    "QLabel { background: #3a3320; color: %1; border: 1px solid #5b4d2c; border-radius: 14px;"
    " padding: 5px 13px; font-size: 11px; font-weight: 600; }";

constexpr char kRailStyle[] =
    "QListWidget#settingsRail { background: transparent; border: none; outline: none; font-size: 13px; }"
    "QListWidget#settingsRail::item { padding: 11px 12px; border-radius: 9px; color: #C7CDD8;"
    " margin-top: 2px; margin-bottom: 2px; }"
    "QListWidget#settingsRail::item:selected { background: rgba(24,200,200,0.16); color: #F5F7FA; }"
    "QListWidget#settingsRail::item:hover:!selected { background: rgba(255,255,255,0.05); }";

}  // namespace

// ------------------------------------------------------------------ tables

const std::vector<SettingsCategory>& settings_categories() {
    static const std::vector<SettingsCategory> cats = {
        {QStringLiteral("companion"), QStringLiteral("Companion"),
         QStringLiteral("How your companion thinks, when it speaks up, and the rules it follows.")},
        {QStringLiteral("focus"), QStringLiteral("Focus & wellbeing"),
         QStringLiteral("Breaks, quick capture, voice input, and your daily / weekly summaries.")},
        {QStringLiteral("appearance"), QStringLiteral("Appearance"),
         QStringLiteral("Theme, the companion's look, accessibility, and keyboard shortcuts.")},
        {QStringLiteral("history"), QStringLiteral("History"),
         QStringLiteral("Past days: what each was for and what got done, how long each app had you, and past "
                        "co-working sessions.")},
        {QStringLiteral("data"), QStringLiteral("Privacy & data"),
         QStringLiteral("What stays on your machine, what Orvane remembers, and backups.")},
        {QStringLiteral("account"), QStringLiteral("Account"),
         QStringLiteral("Sign-in, your Anthropic key, and the experimental local AI.")},
        {QStringLiteral("advanced"), QStringLiteral("About & advanced"),
         QStringLiteral("Version, re-run onboarding, diagnostics, and developer tools.")},
    };
    return cats;
}

const std::vector<SectionRow>& section_rows() {
    using G = SectionGuard;
    static const std::vector<SectionRow> rows = {
        {QStringLiteral("ANTHROPIC API KEY"), QStringLiteral("account")},
        {QStringLiteral("AI MODE"), QStringLiteral("companion")},
        {QStringLiteral("LOCAL AI (EXPERIMENTAL)"), QStringLiteral("account")},
        {QStringLiteral("DIAGNOSTICS"), QStringLiteral("advanced")},
        {QStringLiteral("RE-RUN ONBOARDING & PROFILE"), QStringLiteral("advanced")},
        {QStringLiteral("ACCOUNT"), QStringLiteral("account")},
        {QStringLiteral("NUDGES & BLOCKING"), QStringLiteral("companion")},
        {QStringLiteral("AI BEHAVIOR"), QStringLiteral("companion")},
        {QStringLiteral("COMPANION"), QStringLiteral("companion")},
        {QStringLiteral("CUSTOM RULES"), QStringLiteral("companion")},
        {QStringLiteral("APPEARANCE & COMPANION"), QStringLiteral("appearance")},
        {QStringLiteral("PRIVACY"), QStringLiteral("data")},
        {QStringLiteral("SOUNDS"), QStringLiteral("companion")},
        {QStringLiteral("SELF-CARE"), QStringLiteral("focus")},
        {QStringLiteral("QUICK CAPTURE"), QStringLiteral("focus")},
        {QStringLiteral("KEYBOARD SHORTCUTS"), QStringLiteral("appearance")},
        {QStringLiteral("ACCESSIBILITY"), QStringLiteral("appearance")},
        {QStringLiteral("VOICE INPUT"), QStringLiteral("focus")},
        {QStringLiteral("DAILY & WEEKLY SUMMARIES"), QStringLiteral("focus")},
        {QStringLiteral("WHAT ORVANE REMEMBERS"), QStringLiteral("data")},
        {QStringLiteral("BACKUP & RESTORE"), QStringLiteral("data")},
        {QStringLiteral("ABOUT"), QStringLiteral("advanced")},
        {QStringLiteral("SYNC ACROSS DEVICES"), QStringLiteral("advanced"), G::Sync},
        {QStringLiteral("DEVELOPER"), QStringLiteral("advanced"), G::Developer},
        {QStringLiteral("AGENT ACCESS (MCP)"), QStringLiteral("advanced"), G::AgentAccess},
        {QStringLiteral("HISTORY"), QStringLiteral("history"), G::History},
    };
    return rows;
}

const char* guard_log_line(SectionGuard guard) {
    switch (guard) {
    case SectionGuard::Sync:
        return "sync settings section skipped: %s";
    case SectionGuard::Developer:
        return "dev section render skipped: %s";
    case SectionGuard::AgentAccess:
        return "agent access section render skipped: %s";
    case SectionGuard::History:
        return "history section render skipped: %s";
    case SectionGuard::None:
        break;
    }
    return "settings section skipped: %s";
}

// -------------------------------------------------------------- list builders

QComboBox* minutes_combo(const std::vector<int>& values, const QVariant& current, const QString& suffix,
                         QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (int v : values) combo->addItem(QString::number(v) + suffix, v);
    if (values.empty()) return combo;
    bool ok = false;
    double now = 0;
    if (current.typeId() == QMetaType::QString) now = current.toString().trimmed().toDouble(&ok);
    else if (current.isValid() && current.canConvert<double>()) now = current.toDouble(&ok);
    if (!ok || !std::isfinite(now)) {
        combo->setCurrentIndex(0);
        return combo;
    }
    int best = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Strictly nearer only: a tie keeps the earlier value.
        if (std::abs(values[i] - now) < std::abs(values[static_cast<std::size_t>(best)] - now))
            best = static_cast<int>(i);
    }
    combo->setCurrentIndex(best);
    return combo;
}

QString time_combo_choice(const QString& current, int step) {
    if (step <= 0 || step > 24 * 60) step = 30;
    const auto text = [](int m) {
        return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    };
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})\\s*$"));
    const auto m = re.match(current);
    if (m.hasMatch()) {
        const int h = m.captured(1).toInt(), mm = m.captured(2).toInt();
        // An exact item, else the minutes rounded down to the step.
        if (h < 24 && mm < 60) return text((h * 60 + mm) / step * step);
    }
    return (9 * 60) % step == 0 ? QStringLiteral("09:00") : text(0);
}

QComboBox* time_combo(const QString& current, int step, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    if (step <= 0 || step > 24 * 60) step = 30;
    for (int m = 0; m < 24 * 60; m += step) {
        const QString t = QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
        combo->addItem(t, t);
    }
    int index = combo->findData(current);
    if (index < 0) index = combo->findData(time_combo_choice(current, step));
    combo->setCurrentIndex(index < 0 ? 0 : index);
    return combo;
}

QString collect_widget_text(QWidget* widget) {
    QStringList parts;
    if (!widget) return {};
    for (QWidget* w : widget->findChildren<QWidget*>()) {
        try {
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (!label->text().isEmpty()) parts << label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                // The button's escape for a shown ampersand counts once.
                if (!button->text().isEmpty())
                    parts << QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i) parts << combo->itemText(i);
            } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
                if (!field->placeholderText().isEmpty()) parts << field->placeholderText();
            }
            if (!w->toolTip().isEmpty()) parts << w->toolTip();
        } catch (const std::exception&) {
            log_caught("settings search text");
        }
    }
    return parts.join(QLatin1Char(' '));
}

// ------------------------------------------------------------------ the pill

SavedToast::SavedToast(QWidget* parent) : QLabel(QString::fromUtf8(kSavedText), parent) {
    setObjectName(QStringLiteral("settingsSavedToast"));
    setTextFormat(Qt::PlainText);
    set_look(false);
    effect_ = new QGraphicsOpacityEffect(this);
    effect_->setOpacity(1.0);
    setGraphicsEffect(effect_);
    fade_ = new QPropertyAnimation(effect_, "opacity", this);
    fade_->setDuration(theme::MOTION_DELIBERATE);
    fade_->setStartValue(1.0);
    fade_->setEndValue(0.0);
    connect(fade_, &QPropertyAnimation::finished, this, &QWidget::hide);
    hide_timer_ = new QTimer(this);
    hide_timer_->setSingleShot(true);
    hide_timer_->setTimerType(Qt::PreciseTimer);
    connect(hide_timer_, &QTimer::timeout, fade_, [this] { fade_->start(); });
    relabel_timer_ = new QTimer(this);
    relabel_timer_->setSingleShot(true);
    relabel_timer_->setTimerType(Qt::PreciseTimer);
    relabel_timer_->setInterval(kRelabelMs);
    connect(relabel_timer_, &QTimer::timeout, this, [this] {
        set_look(false);
        setText(QString::fromUtf8(kSavedText));
    });
    hide();
}

void SavedToast::set_look(bool warning) {
    warning_ = warning;
    theme::palettes::set_stylesheet(this, warning ? QString::fromLatin1(kToastWarningStyle)
                                                        .arg(QString::fromLatin1(theme::SEMANTIC_WARNING))
                                                  : QString::fromLatin1(kToastStyle));
}

void SavedToast::restart() {
    fade_->stop();
    hide_timer_->stop();
    effect_->setOpacity(1.0);
    show();
    hide_timer_->start(kSavedVisibleMs);
}

void SavedToast::show_saved() {
    relabel_timer_->stop();
    if (warning_) set_look(false);
    setText(QString::fromUtf8(kSavedText));
    restart();
}

void SavedToast::show_not_saved() {
    relabel_timer_->stop();
    if (!warning_) set_look(true);
    setText(QString::fromUtf8(kNotSavedText));
    restart();
}

void SavedToast::show_text(const QString& text) {
    if (warning_) set_look(false);
    setText(text);
    restart();
    relabel_timer_->start();
}

double SavedToast::opacity() const { return effect_->opacity(); }

bool SavedToast::fading() const { return fade_->state() == QAbstractAnimation::Running; }

ReflowHost::ReflowHost(std::function<void()> on_resize, QWidget* parent)
    : QWidget(parent), on_resize_(std::move(on_resize)) {}

void ReflowHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!on_resize_) return;
    try {
        on_resize_();
    } catch (const std::exception&) {
        log_caught("settings reflow");
    }
}

// ------------------------------------------------------------------ the page

SettingsPage::SettingsPage(SettingsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), disk_trouble_(std::make_shared<std::atomic<bool>>(false)) {
    const CoreServices& core = services_.core;
    const ShellServices& shell = services_.shell;
    const SectionHooks& hooks = services_.hooks;
    if (!core.config || !core.is_dev_mode || !services_.foundation.apply_accents ||
        !services_.foundation.apply_motion || !shell.switch_to_tab || !shell.apply_theme || !shell.run_on_main ||
        !hooks.poll_notes || !hooks.setting_conflict_slot || !hooks.register_setting_target ||
        !hooks.refresh_accent_swatches)
        throw std::invalid_argument("the Settings page needs its configuration and every service it always uses");
    seen_changes_ = change_count(*core.config);
    // Told from whichever thread saved: only the flag is touched.
    save_listener_ = add_save_listener(*core.config, [flag = disk_trouble_](SaveOutcome outcome) {
        flag->store(outcome != SaveOutcome::Written);
    });
}

SettingsPage::~SettingsPage() {
    if (save_listener_) remove_save_listener(save_listener_);
}

QWidget* SettingsPage::make_settings_tab() {
    if (settings_root) return settings_root;
    settings_cat_sections.clear();
    for (const auto& cat : settings_categories()) settings_cat_sections[cat.key];
    settings_section_cat.clear();
    settings_group_headers.clear();
    settings_active_cat = QStringLiteral("companion");
    auto* root = new ReflowHost([this] { reflow_settings_nav(); });
    root->setObjectName(QStringLiteral("settingsPage"));
    settings_root = root;
    settings_nav_folded.reset();

    auto* page = new QVBoxLayout(root);
    page->setContentsMargins(24, 24, 24, 24);
    page->setSpacing(12);
    settings_toast = new SavedToast(root);
    // Its place is kept while it is hidden: the page below never moves when
    // it comes and goes.
    QSizePolicy keep = settings_toast->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    settings_toast->setSizePolicy(keep);
    page->addWidget(settings_toast, 0, Qt::AlignRight);

    auto* search = new QLineEdit(root);
    search->setObjectName(QStringLiteral("settingsSearch"));
    search->setPlaceholderText(QString::fromUtf8(kSearchPlaceholder));
    search->setClearButtonEnabled(true);
    search->setAccessibleName(QStringLiteral("Search settings"));
    search->setToolTip(QStringLiteral("Type to search every category at once."));
    connect(search, &QLineEdit::textChanged, this, &SettingsPage::filter_settings);
    settings_search = search;
    page->addWidget(search);

    auto* combo = new QComboBox(root);
    combo->setObjectName(QStringLiteral("settingsCatCombo"));
    combo->setAccessibleName(QStringLiteral("Settings category"));
    combo->setToolTip(QStringLiteral("Pick a settings category"));
    for (const auto& cat : settings_categories()) combo->addItem(cat.label, cat.key);
    connect(combo, &QComboBox::currentIndexChanged, this, &SettingsPage::on_settings_cat_combo);
    combo->hide();
    settings_cat_combo = combo;
    page->addWidget(combo);

    auto* body = new QHBoxLayout;
    body->setSpacing(18);
    auto* rail = new QListWidget(root);
    rail->setObjectName(QStringLiteral("settingsRail"));
    rail->setFixedWidth(SETTINGS_RAIL_WIDTH);
    rail->setAccessibleName(QStringLiteral("Settings categories"));
    rail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rail->setFrameShape(QFrame::NoFrame);
    theme::palettes::set_stylesheet(rail, QString::fromLatin1(kRailStyle));
    for (const auto& cat : settings_categories()) {
        auto* item = new QListWidgetItem(cat.label, rail);
        item->setData(Qt::UserRole, cat.key);
    }
    connect(rail, &QListWidget::currentRowChanged, this, &SettingsPage::on_settings_cat_changed);
    settings_rail = rail;
    body->addWidget(rail);

    auto* scroll = new QScrollArea(root);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("settingsInner"));
    auto* inner_row = new QHBoxLayout(inner);
    inner_row->setContentsMargins(4, 0, 8, 0);
    inner_row->setSpacing(0);
    auto* column = new QWidget(inner);
    column->setObjectName(QStringLiteral("settingsColumn"));
    column->setMaximumWidth(SETTINGS_CONTENT_MAX);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    inner_row->addWidget(column, 1);
    // On a wide window the column keeps its width; the space stays right.
    inner_row->addStretch(0);
    scroll->setWidget(inner);
    settings_scroll = scroll;
    settings_column = column;
    body->addWidget(scroll, 1);
    page->addLayout(body, 1);

    build_sections(column);
    assemble_settings_layout(col);
    col->addStretch(1);
    index_settings_sections(inner);

    rail->setCurrentRow(0);
    apply_settings_view();
    return root;
}

void SettingsPage::build_sections(QWidget* parent) {
    const bool dev = [&] {
        try {
            return services_.core.is_dev_mode();
        } catch (const std::exception&) {
            return false;
        }
    }();
    for (const auto& row : section_rows()) {
        if (row.guard == SectionGuard::Developer && !dev) continue;
        SectionBuilder builder;
        if (auto it = services_.sections.find(row.title); it != services_.sections.end()) builder = it->second;
        if (!builder && row.guard == SectionGuard::Sync && services_.sync.build_sync_section) {
            builder = [this](SettingsPage&, QWidget* p) {
                return services_.sync.build_sync_section(QString::fromLatin1(kSectionAccent), p);
            };
        }
        // A section no one builds gives nothing, without a word.
        if (!builder) continue;
        if (row.guard == SectionGuard::None) {
            reg_setting(builder(*this, parent), row.category);
            continue;
        }
        try {
            reg_setting(builder(*this, parent), row.category);
        } catch (const std::exception& e) {
            log::infof(guard_log_line(row.guard), e.what());
        } catch (...) {
            log::infof(guard_log_line(row.guard), caught_kind());
        }
    }
}

CollapsibleSection* SettingsPage::reg_setting(CollapsibleSection* section, const QString& cat) {
    if (!section) return section;
    settings_cat_sections[cat].push_back(section);
    settings_section_cat[section] = cat;
    return section;
}

QWidget* SettingsPage::settings_group_header(const QString& label, const QString& subtitle) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("settingsGroupHeader"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(2, 8, 2, 6);
    col->setSpacing(2);
    auto* title = new QLabel(label, box);
    title->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(
        title, QStringLiteral("QLabel { font-size: 16px; font-weight: 800; color: #F2F4F8; }"));
    QFont f = title->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    title->setFont(f);
    auto* sub = new QLabel(subtitle, box);
    sub->setTextFormat(Qt::PlainText);
    sub->setWordWrap(true);
    theme::palettes::set_stylesheet(sub, QStringLiteral("QLabel { font-size: 12px; color: #98A0AD; }"));
    col->addWidget(title);
    col->addWidget(sub);
    return box;
}

void SettingsPage::assemble_settings_layout(QVBoxLayout* layout) {
    for (const auto& cat : settings_categories()) {
        const auto it = settings_cat_sections.find(cat.key);
        if (it == settings_cat_sections.end() || it->second.empty()) continue;
        QWidget* header = settings_group_header(cat.label, cat.subtitle);
        settings_group_headers[cat.key] = header;
        layout->addWidget(header);
        for (const auto& section : it->second)
            if (section) layout->addWidget(section);
    }
}

void SettingsPage::index_settings_sections(QWidget* inner) {
    settings_sections.clear();
    try {
        for (auto* section : inner->findChildren<CollapsibleSection*>()) {
            bool nested = false;
            for (QObject* p = section->parent(); p && p != inner; p = p->parent())
                if (qobject_cast<CollapsibleSection*>(p)) {
                    nested = true;
                    break;
                }
            if (nested) continue;
            const QString text = shown_title(section) + QLatin1Char(' ') + collect_widget_text(section);
            settings_sections.push_back({section, text.toLower(), section->is_expanded()});
        }
    } catch (const std::exception&) {
        log_caught("settings search index");
        settings_sections.clear();
    }
}

void SettingsPage::filter_settings(const QString& query) {
    if (!settings_rail) return;
    {
        const QSignalBlocker block(settings_rail);
        if (!query.trimmed().isEmpty()) {
            settings_rail->clearSelection();
            settings_rail->setCurrentRow(-1);
        } else {
            for (int i = 0; i < settings_rail->count(); ++i)
                if (settings_rail->item(i)->data(Qt::UserRole).toString() == settings_active_cat) {
                    settings_rail->setCurrentRow(i);
                    break;
                }
        }
    }
    apply_settings_view();
}

void SettingsPage::apply_settings_view() {
    const QString query = settings_search ? settings_search->text().trimmed().toLower() : QString();
    std::map<QString, bool> shown_in;
    for (auto& entry : settings_sections) {
        try {
            CollapsibleSection* section = entry.section;
            if (!section) continue;
            const QString cat = settings_section_cat.count(section) ? settings_section_cat[section] : QString();
            const bool show = query.isEmpty() ? cat == settings_active_cat : entry.text.contains(query);
            section->setVisible(show);
            if (show) {
                shown_in[cat] = true;
                section->setExpanded(query.isEmpty() ? entry.expanded_by_default : true);
            }
        } catch (const std::exception&) {
            log_caught("settings view: section");
        }
    }
    for (auto& [cat, header] : settings_group_headers) {
        if (!header) continue;
        header->setVisible(query.isEmpty() ? cat == settings_active_cat : shown_in[cat]);
    }
}

void SettingsPage::on_settings_cat_changed(int row) {
    try {
        if (row < 0 || !settings_rail || !settings_rail->item(row)) return;
        if (settings_cat_combo && settings_cat_combo->currentIndex() != row) {
            const QSignalBlocker block(settings_cat_combo);
            settings_cat_combo->setCurrentIndex(row);
        }
        settings_active_cat = settings_rail->item(row)->data(Qt::UserRole).toString();
        if (settings_search && !settings_search->text().isEmpty()) {
            const QSignalBlocker block(settings_search);
            settings_search->clear();
        }
        apply_settings_view();
        if (settings_scroll) settings_scroll->verticalScrollBar()->setValue(0);
    } catch (const std::exception&) {
        log_caught("settings category change");
    }
}

void SettingsPage::on_settings_cat_combo(int index) {
    if (!settings_rail || index < 0 || index >= settings_rail->count()) return;
    if (index != settings_rail->currentRow()) settings_rail->setCurrentRow(index);
}

void SettingsPage::reflow_settings_nav() {
    if (!settings_root || !settings_rail || !settings_cat_combo) return;
    const int width = settings_root->width();
    if (width <= 0) return;
    const bool folded = width < settings_rail_folds_under();
    if (folded != settings_nav_folded.value_or(false)) {
        settings_nav_folded = folded;
        settings_rail->setVisible(!folded);
        settings_cat_combo->setVisible(folded);
    }
    try {
        if (settings_scroll && services_.hooks.dev_reflow_columns)
            services_.hooks.dev_reflow_columns(settings_scroll->viewport()->width() - 24);
    } catch (const std::exception&) {
        log_caught("developer grid reflow");
    }
}

bool SettingsPage::open_settings_category(const QString& cat) {
    try {
        if (!services_.shell.switch_to_tab(QStringLiteral("Settings"))) return false;
        if (!settings_rail) return false;
        for (int i = 0; i < settings_rail->count(); ++i) {
            if (settings_rail->item(i)->data(Qt::UserRole).toString() != cat) continue;
            settings_rail->setCurrentRow(i);
            return true;
        }
        return false;
    } catch (const std::exception&) {
        log_caught("open settings category");
        return false;
    }
}

// ------------------------------------------------------------ writing

bool SettingsPage::autosave(const settings::Entry& entry, const json& value) {
    if (!on_gui_thread()) {
        services_.shell.run_on_main([self = QPointer<SettingsPage>(this), e = &entry, value] {
            if (self) self->autosave(*e, value);
        });
        return true;
    }
    ConfigManager* config = services_.core.config;
    if (!config) return false;
    try {
        if (!entry.set_json(*config, value)) {
            log::infof("Settings change refused: %s takes another kind of value", std::string(entry.key()));
            return false;
        }
    } catch (const std::exception&) {
        // The path runs through a plain value: nothing stored, nothing shown.
        log_caught("settings autosave");
        return false;
    }
    // Our own write: the controls need no re-sync for it.
    show_saved_toast();
    poll_notes();
    return true;
}

QWidget* SettingsPage::setting_conflict_slot(const QStringList& anchors) {
    return services_.hooks.setting_conflict_slot(anchors);
}

void SettingsPage::register_setting_target(const QString& anchor, QWidget* control) {
    try {
        services_.hooks.register_setting_target(anchor, control);
    } catch (const std::exception&) {
        log_caught("setting note target");
    }
}

void SettingsPage::poll_notes() {
    try {
        services_.hooks.poll_notes();
    } catch (const std::exception&) {
        log_caught("setting notes poll");
    }
}

void SettingsPage::show_saved_toast() {
    if (!settings_toast) return;
    if (disk_trouble_->load()) settings_toast->show_not_saved();
    else settings_toast->show_saved();
}

void SettingsPage::show_saved_toast_text(const QString& text) {
    if (settings_toast) settings_toast->show_text(text);
}

void SettingsPage::live_apply_setting(const QString& key, const json& value) {
    ConfigManager* config = services_.core.config;
    const auto saved_theme = [config] {
        return config ? QString::fromStdString(settings::theme.get(*config)) : QStringLiteral("dark");
    };
    try {
        if (is_key(key, settings::theme)) {
            services_.shell.apply_theme(value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                          : saved_theme());
        } else if (is_key(key, settings::ui_palette) || is_key(key, settings::ui_accent)) {
            services_.foundation.apply_accents();
            try {
                services_.hooks.refresh_accent_swatches();
            } catch (const std::exception&) {
                log_caught("accent swatches");
            }
        } else if (is_key(key, settings::high_contrast) || is_key(key, settings::reduce_motion) ||
                   is_key(key, settings::readable_font)) {
            if (is_key(key, settings::reduce_motion)) services_.foundation.apply_motion();
            services_.shell.apply_theme(saved_theme());
        }
    } catch (const std::exception&) {
        log_caught("live apply");
    }
}

// ------------------------------------------------------------ bindings

SettingsPage::Binding& SettingsPage::add_binding(const settings::Entry& entry, QWidget* control,
                                                 std::function<QVariant()> read,
                                                 std::function<void(const QVariant&)> write, Conversion conversion,
                                                 BindOptions options) {
    auto b = std::make_unique<Binding>();
    b->entry = &entry;
    b->control = control;
    b->read = std::move(read);
    b->write = std::move(write);
    b->conversion = std::move(conversion);
    b->options = std::move(options);
    if (!b->conversion.to_shown) b->conversion.to_shown = json_to_variant;
    if (!b->conversion.to_stored) b->conversion.to_stored = variant_to_json;
    Binding& ref = *b;
    bindings_.push_back(std::move(b));
    if (ConfigManager* config = services_.core.config) show_stored(ref, entry.get_json(*config));
    return ref;
}

bool SettingsPage::writes_on_change(const Binding& b) { return b.options.write_on_change && !b.options.held; }

void SettingsPage::show_stored(Binding& b, const json& stored) {
    if (!b.control) return;
    {
        const QSignalBlocker block(b.control);
        b.write(b.conversion.to_shown(stored));
    }
    b.synced = stored;
    b.shown_at_sync = b.read();
    if (b.options.on_shown) {
        try {
            b.options.on_shown();
        } catch (const std::exception&) {
            log_caught("settings control shown");
        }
    }
}

bool SettingsPage::write_binding(Binding& b, Write how) {
    if (!b.control) return false;
    ConfigManager* config = services_.core.config;
    if (!config) return false;
    const QVariant shown = b.read();
    const json value = b.conversion.to_stored(shown);
    if (how == Write::Autosave) {
        if (!autosave(*b.entry, value)) return false;
    } else {
        try {
            if (!b.entry->set_json(*config, value)) {
                log::infof("Settings change refused: %s takes another kind of value", std::string(b.entry->key()));
                return false;
            }
        } catch (const std::exception&) {
            log_caught("settings write");
            return false;
        }
    }
    b.synced = b.entry->get_json(*config);
    b.shown_at_sync = shown;
    return true;
}

void SettingsPage::control_changed(Binding* b) {
    if (b) write_binding(*b, Write::Autosave);
}

void SettingsPage::mark_synced(QWidget* control) {
    ConfigManager* config = services_.core.config;
    if (!control || !config) return;
    for (auto& b : bindings_)
        if (b->control == control) {
            b->synced = b->entry->get_json(*config);
            b->shown_at_sync = b->read();
        }
}

bool SettingsPage::commit(QWidget* control, Write how) {
    if (!control) return false;
    for (auto& b : bindings_)
        if (b->control == control) return write_binding(*b, how);
    return false;
}

QStringList SettingsPage::save_held() {
    QStringList written;
    ConfigManager* config = services_.core.config;
    if (!config) return written;
    for (auto& b : bindings_) {
        if (!b->options.held || !b->control) continue;
        try {
            const settings::Entry& e = *b->entry;
            const json raw = e.section().empty() ? config->get({e.key()}) : config->get({e.section(), e.key()});
            const bool changed = !same_shown(b->read(), b->shown_at_sync);
            if (!changed && !raw.is_null()) continue;
            if (write_binding(*b, Write::Quiet)) written << QString::fromUtf8(e.path().data(), static_cast<qsizetype>(e.path().size()));
        } catch (const std::exception&) {
            log_caught("settings save");
        }
    }
    return written;
}

int SettingsPage::refresh_controls() {
    ConfigManager* config = services_.core.config;
    if (!config) return 0;
    const std::uint64_t now = change_count(*config);
    if (now == seen_changes_) return 0;
    seen_changes_ = now;
    int changed = 0;
    for (auto& b : bindings_) {
        if (!b->control) continue;
        try {
            const json stored = b->entry->get_json(*config);
            if (same_value(stored, b->synced)) continue;
            // The person changed the control and has not finished: theirs wins.
            if (!same_shown(b->read(), b->shown_at_sync)) continue;
            show_stored(*b, stored);
            ++changed;
        } catch (const std::exception&) {
            log_caught("settings control re-sync");
        }
    }
    return changed;
}

void SettingsPage::bind(const settings::Entry& entry, QCheckBox* box, Conversion conversion, BindOptions options) {
    if (!box) return;
    Binding& b = add_binding(
        entry, box, [box] { return QVariant(box->isChecked()); },
        [box](const QVariant& v) { box->setChecked(v.toBool()); }, std::move(conversion), std::move(options));
    if (writes_on_change(b)) connect(box, &QCheckBox::toggled, this, [this, p = &b] { control_changed(p); });
}

void SettingsPage::bind(const settings::Entry& entry, QComboBox* combo, Conversion conversion, BindOptions options) {
    if (!combo) return;
    Binding& b = add_binding(
        entry, combo, [combo] { return combo->currentData(); },
        [combo](const QVariant& v) {
            for (int i = 0; i < combo->count(); ++i)
                if (same_shown(combo->itemData(i), v)) {
                    combo->setCurrentIndex(i);
                    return;
                }
        },
        std::move(conversion), std::move(options));
    if (writes_on_change(b))
        connect(combo, &QComboBox::currentIndexChanged, this, [this, p = &b] { control_changed(p); });
}

void SettingsPage::bind(const settings::Entry& entry, QSpinBox* spin, Conversion conversion, BindOptions options) {
    if (!spin) return;
    Binding& b = add_binding(
        entry, spin, [spin] { return QVariant(spin->value()); },
        [spin](const QVariant& v) { spin->setValue(static_cast<int>(std::lround(v.toDouble()))); },
        std::move(conversion), std::move(options));
    if (writes_on_change(b)) connect(spin, &QSpinBox::valueChanged, this, [this, p = &b] { control_changed(p); });
}

void SettingsPage::bind(const settings::Entry& entry, QLineEdit* field, Conversion conversion, BindOptions options) {
    if (!field) return;
    Binding& b = add_binding(
        entry, field, [field] { return QVariant(field->text()); },
        [field](const QVariant& v) { field->setText(v.toString()); }, std::move(conversion), std::move(options));
    if (writes_on_change(b))
        connect(field, &QLineEdit::editingFinished, this, [this, p = &b] {
            // Leaving a field unchanged is no change.
            if (p->control && same_shown(p->read(), p->shown_at_sync)) return;
            control_changed(p);
        });
}

void SettingsPage::bind_control(const settings::Entry& entry, QWidget* control, std::function<QVariant()> read,
                                std::function<void(const QVariant&)> write, Conversion conversion,
                                BindOptions options) {
    if (!control || !read || !write) return;
    add_binding(entry, control, std::move(read), std::move(write), std::move(conversion), std::move(options));
}

}  // namespace orvane::gui::settings_page
