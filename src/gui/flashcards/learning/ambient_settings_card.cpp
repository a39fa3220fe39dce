#include "gui/flashcards/learning/ambient_settings_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::learning {

using theme::palettes::set_stylesheet;

const std::vector<int>& interval_choices() {
    static const std::vector<int> choices{5, 10, 15, 20, 30, 45, 60, 90, 120};
    return choices;
}

namespace {

QTime shown_time(const std::string& stored, const std::string& fallback) {
    const auto m = clock_minutes(stored);
    const auto f = clock_minutes(fallback);
    const int minutes = m ? *m : f ? *f : 0;
    return QTime(minutes / 60, minutes % 60);
}

// A transparent holder around a row of controls, so the row sits in one
// form row.
QWidget* wrap_layout(QLayout* layout) {
    auto* holder = new QWidget;
    set_stylesheet(holder, QStringLiteral("background: transparent;"));
    layout->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(layout);
    return holder;
}

QLabel* form_label(const QString& text) {
    auto* l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

}  // namespace

AmbientSettingsCard::AmbientSettingsCard(SettingsCardServices services, QWidget* parent)
    : QFrame(parent), s_(std::move(services)) {
    wiring::note("SettingsCardServices", s_);
    // Every write goes the Settings area's way: its "saved" pill and the
    // notes beside settings that disagree.
    if (!s_.autosave) throw std::invalid_argument("the ambient settings card needs its autosave");
    setObjectName(QStringLiteral("ambientSettingsCard"));
    set_stylesheet(this, QStringLiteral("QFrame#ambientSettingsCard { background: rgba(24, 200, 200, 0.05); "
                                        "border: 1px solid rgba(24, 200, 200, 0.22); border-radius: 10px; }"));
    ConfigManager* config = s_.config;
    const auto read_bool = [config](const settings::Setting<bool>& e) { return config ? e.get(*config) : e.default_value(); };
    const auto read_int = [config](const settings::Setting<int>& e) { return config ? e.get(*config) : e.default_value(); };
    const auto read_text = [config](const settings::Setting<std::string>& e) {
        return config ? e.get(*config) : e.default_value();
    };

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);

    // 1. The switch and the preview.
    auto* top = new QHBoxLayout();
    enabled_ = new QCheckBox(QString::fromLatin1(SETTINGS_SWITCH), this);
    enabled_->setToolTip(QString::fromLatin1(SETTINGS_SWITCH_TIP));
    enabled_->setChecked(read_bool(settings::learning_ambient_enabled));
    top->addWidget(enabled_);
    top->addStretch(1);
    saved_ = new settings_page::SavedToast(this);
    top->addWidget(saved_);
    preview_ = new QPushButton(QString::fromLatin1(SETTINGS_PREVIEW), this);
    preview_->setProperty("secondary", true);
    preview_->setCursor(Qt::PointingHandCursor);
    controls::fit_button(preview_);
    top->addWidget(preview_);
    col->addLayout(top);

    const auto slot = [this](const char* anchor) -> QWidget* {
        QWidget* holder = nullptr;
        try {
            if (s_.conflict_slot) holder = s_.conflict_slot(QStringList{QString::fromLatin1(anchor)}, this);
        } catch (const std::exception&) {
            log_caught("ambient settings: note slot");
        }
        if (!holder) {
            holder = new QWidget(this);
            holder->setObjectName(QStringLiteral("settingConflictSlot"));
            holder->hide();
        }
        holder->setParent(this);
        return holder;
    };
    const auto target = [this](const char* anchor, QWidget* control) {
        try {
            if (s_.register_target)
                s_.register_target(QString::fromLatin1(anchor), control, QString::fromLatin1(PAGE_LEARNING));
        } catch (const std::exception&) {
            log_caught("ambient settings: note target");
        }
    };

    // 2. The note beside the switch.
    ambient_slot_ = slot(ANCHOR_AMBIENT);
    col->addWidget(ambient_slot_);
    target(ANCHOR_AMBIENT, enabled_);

    // 3. The form.
    auto* form = new QFormLayout();
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    style_ = new QComboBox(this);
    style_->addItem(QStringLiteral("Full screen, makes you do it"), QStringLiteral("overlay"));
    style_->addItem(QStringLiteral("Quiet corner card, address it when you're ready"), QStringLiteral("corner"));
    const QString style = QString::fromStdString(read_text(settings::learning_ambient_style)).trimmed().toLower();
    style_->setCurrentIndex(style == QLatin1String("corner") ? 1 : 0);
    form->addRow(form_label(QStringLiteral("Card style:")), style_);

    corner_ = new QComboBox(this);
    corner_->addItem(QStringLiteral("Top-right"), QStringLiteral("top_right"));
    corner_->addItem(QStringLiteral("Top-left"), QStringLiteral("top_left"));
    corner_->addItem(QStringLiteral("Bottom-right"), QStringLiteral("bottom_right"));
    corner_->addItem(QStringLiteral("Bottom-left"), QStringLiteral("bottom_left"));
    const int corner_at = corner_->findData(QString::fromStdString(read_text(settings::learning_ambient_corner)));
    corner_->setCurrentIndex(corner_at < 0 ? 0 : corner_at);
    form->addRow(form_label(QStringLiteral("Corner card sits in:")), corner_);

    interval_ = controls::choice_combo(interval_choices(), read_int(settings::learning_ambient_interval_minutes),
                                       [](int n) { return QStringLiteral("%1 min").arg(n); }, this);
    form->addRow(form_label(QStringLiteral("Show a card every:")), interval_);

    auto* hours = new QHBoxLayout();
    hours->setSpacing(8);
    start_ = new QTimeEdit(this);
    start_->setDisplayFormat(QStringLiteral("HH:mm"));
    start_->setTime(shown_time(read_text(settings::learning_ambient_active_start),
                               settings::learning_ambient_active_start.default_value()));
    end_ = new QTimeEdit(this);
    end_->setDisplayFormat(QStringLiteral("HH:mm"));
    end_->setTime(shown_time(read_text(settings::learning_ambient_active_end),
                             settings::learning_ambient_active_end.default_value()));
    hours->addWidget(start_);
    hours->addWidget(form_label(QStringLiteral("to")));
    hours->addWidget(end_);
    hours->addStretch(1);
    form->addRow(form_label(QStringLiteral("Active hours:")), wrap_layout(hours));

    const auto number_box = [this](int lo, int hi, int value) {
        auto* box = new QSpinBox(this);
        box->setRange(lo, hi);
        box->setValue(value);
        box->setMaximumWidth(120);
        return box;
    };
    cap_ = number_box(0, 500, read_int(settings::learning_ambient_daily_cap));
    form->addRow(form_label(QStringLiteral("Max popups/day:")), cap_);
    new_ = number_box(0, 999, read_int(settings::learning_new_per_day));
    form->addRow(form_label(QStringLiteral("New cards/day:")), new_);
    reviews_ = number_box(0, 9999, read_int(settings::learning_max_reviews_per_day));
    form->addRow(form_label(QStringLiteral("Max reviews/day:")), reviews_);
    for (QComboBox* combo : {style_, corner_, interval_}) combo->setMaximumWidth(380);
    col->addLayout(form);

    // 4. and 5. The two switches and the note beside the second.
    cowork_ = new QCheckBox(QStringLiteral("Pause during co-working"), this);
    cowork_->setChecked(read_bool(settings::learning_ambient_pause_in_cowork));
    col->addWidget(cowork_);
    only_active_ = new QCheckBox(QStringLiteral("Only when I'm at the computer (not idle)"), this);
    only_active_->setChecked(read_bool(settings::learning_ambient_only_when_active));
    col->addWidget(only_active_);
    only_active_slot_ = slot(ANCHOR_ONLY_ACTIVE);
    col->addWidget(only_active_slot_);
    target(ANCHOR_ONLY_ACTIVE, only_active_);

    // 6. The deck rows' caption and host, filled by the Learning tab.
    decks_caption_ = form_label(QString::fromLatin1(SETTINGS_DECKS));
    decks_caption_->hide();
    col->addWidget(decks_caption_);
    auto* host = new QWidget(this);
    set_stylesheet(host, QStringLiteral("background: transparent;"));
    decks_host_ = new QVBoxLayout(host);
    decks_host_->setContentsMargins(0, 0, 0, 0);
    decks_host_->setSpacing(4);
    col->addWidget(host);

    // Every control saves at once.
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { save(settings::learning_ambient_enabled, on); });
    connect(preview_, &QPushButton::clicked, this, [this] {
        if (s_.preview) s_.preview();
    });
    connect(style_, &QComboBox::currentIndexChanged, this, [this] {
        save(settings::learning_ambient_style, style_->currentData().toString().toStdString());
    });
    connect(corner_, &QComboBox::currentIndexChanged, this, [this] {
        save(settings::learning_ambient_corner, corner_->currentData().toString().toStdString());
    });
    connect(interval_, &QComboBox::currentIndexChanged, this, [this] {
        save(settings::learning_ambient_interval_minutes, interval_->currentData().toInt());
    });
    connect(start_, &QTimeEdit::timeChanged, this, [this](const QTime& t) {
        save(settings::learning_ambient_active_start, t.toString(QStringLiteral("HH:mm")).toStdString());
    });
    connect(end_, &QTimeEdit::timeChanged, this, [this](const QTime& t) {
        save(settings::learning_ambient_active_end, t.toString(QStringLiteral("HH:mm")).toStdString());
    });
    connect(cap_, &QSpinBox::valueChanged, this, [this](int v) { save(settings::learning_ambient_daily_cap, v); });
    connect(new_, &QSpinBox::valueChanged, this, [this](int v) { save(settings::learning_new_per_day, v); });
    connect(reviews_, &QSpinBox::valueChanged, this,
            [this](int v) { save(settings::learning_max_reviews_per_day, v); });
    connect(cowork_, &QCheckBox::toggled, this,
            [this](bool on) { save(settings::learning_ambient_pause_in_cowork, on); });
    connect(only_active_, &QCheckBox::toggled, this,
            [this](bool on) { save(settings::learning_ambient_only_when_active, on); });
}

void AmbientSettingsCard::save(const settings::Entry& entry, const json& value) {
    bool stored = false;
    try {
        stored = s_.autosave(entry, value);
    } catch (const std::exception&) {
        log_caught("ambient settings: save");
        stored = false;
    }
    if (stored && saved_) saved_->show_saved();
}

}  // namespace orvane::gui::learning
