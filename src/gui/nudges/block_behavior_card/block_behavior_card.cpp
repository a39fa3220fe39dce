#include "gui/nudges/block_behavior_card/block_behavior_card.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/caught.h"
#include "core/config_manager.h"
#include "monitor/block_modes.h"

namespace orvane::gui::block_behavior {

namespace bm = block_modes;

namespace {
constexpr int MINUTES[] = {1, 2, 5, 10};
}

QString wait_tooltip(int wait_max_min) {
    return QString::fromLatin1(WAIT_TOOLTIP).arg(wait_max_min) + QStringLiteral("  ") +
           QString::fromUtf8(rule_words::GAME_PAUSE_CLOSING_POINTER);
}

BlockBehaviorCard::BlockBehaviorCard(ConfigManager& config, OnChange on_change, QWidget* parent)
    : QGroupBox(QString::fromUtf8(CARD_TITLE), parent), config_(config), on_change_(std::move(on_change)) {
    setObjectName(QStringLiteral("blockBehaviorCard"));
    const bm::BlockSettings s = bm::settings_from_config(config_);
    auto* v = new QVBoxLayout(this);
    v->setSpacing(6);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const bm::ModeText& m : bm::MODES) {
        auto* radio = new QRadioButton(QString::fromLatin1(m.label), this);
        radio->setObjectName(QStringLiteral("blockMode_") + QLatin1String(m.value));
        radio->setChecked(s.mode == m.value);
        group->addButton(radio);
        v->addWidget(radio);
        auto* note = new QLabel(this);
        note->setTextFormat(Qt::PlainText);
        note->setText(QString::fromLatin1(m.note));
        note->setObjectName(QStringLiteral("blockModeNote_") + QLatin1String(m.value));
        note->setWordWrap(true);
        note->setProperty("muted", true);
        note->setContentsMargins(24, 0, 0, 4);
        v->addWidget(note);
        radios[m.value] = radio;
        mode_notes[m.value] = note;
        const std::string mode = m.value;
        connect(radio, &QRadioButton::toggled, this, [this, mode](bool on) {
            if (!on) return;
            reevaluate();
            if (on_change_) on_change_("block_behavior", mode);
        });
    }
    auto* row = new QHBoxLayout();
    row->setContentsMargins(24, 0, 0, 0);
    row->setSpacing(8);
    warning_label = new QLabel(QString::fromLatin1(WARNING_TIME), this);
    row->addWidget(warning_label);
    warning_combo = new QComboBox(this);
    warning_combo->setObjectName(QStringLiteral("blockWarningMinutes"));
    for (int m : MINUTES)
        warning_combo->addItem(m == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(m), m);
    warning_combo->setCurrentIndex(warning_combo->findData(s.warning_min));
    row->addWidget(warning_combo);
    row->addStretch(1);
    v->addLayout(row);
    connect(warning_combo, &QComboBox::currentIndexChanged, this, [this](int) {
        if (on_change_) on_change_("block_warning_minutes", warning_combo->currentData().toInt());
    });
    wait_checkbox = new QCheckBox(QString::fromUtf8(WAIT_LABEL), this);
    wait_checkbox->setObjectName(QStringLiteral("blockWaitForGameBreak"));
    wait_checkbox->setChecked(s.wait_for_break);
    wait_checkbox->setToolTip(wait_tooltip(s.wait_max_min));
    v->addWidget(wait_checkbox);
    connect(wait_checkbox, &QCheckBox::toggled, this, [this](bool on) {
        if (on_change_) on_change_("block_wait_for_game_break", on);
    });
    auto* pointer = new QLabel(this);
    pointer->setTextFormat(Qt::PlainText);
    pointer->setText(QString::fromUtf8(POINTER));
    pointer->setObjectName(QStringLiteral("blockBehaviorPointer"));
    pointer->setWordWrap(true);
    pointer->setProperty("muted", true);
    v->addWidget(pointer);
    reevaluate();
}

std::string BlockBehaviorCard::selected_mode() const {
    for (const auto& [mode, radio] : radios)
        if (radio->isChecked()) return mode;
    return bm::WARN_FIRST;
}

void BlockBehaviorCard::reevaluate() {
    const std::string mode = selected_mode();
    const bool warn = mode == bm::WARN_FIRST;
    warning_label->setEnabled(warn);
    warning_combo->setEnabled(warn);
    wait_checkbox->setEnabled(mode != bm::NEVER_CLOSE);
}

void BlockBehaviorCard::refresh() {
    const bm::BlockSettings s = bm::settings_from_config(config_);
    for (const auto& [mode, radio] : radios) {
        const QSignalBlocker b(radio);
        radio->setChecked(mode == s.mode);
    }
    {
        const QSignalBlocker b(warning_combo);
        warning_combo->setCurrentIndex(warning_combo->findData(s.warning_min));
    }
    {
        const QSignalBlocker b(wait_checkbox);
        wait_checkbox->setChecked(s.wait_for_break);
        wait_checkbox->setToolTip(wait_tooltip(s.wait_max_min));
    }
    reevaluate();
}

BlockBehaviorCard* build_block_behavior_card(ConfigManager& config, OnChange on_change, QWidget* parent) {
    return new BlockBehaviorCard(config, std::move(on_change), parent);
}

}  // namespace orvane::gui::block_behavior
