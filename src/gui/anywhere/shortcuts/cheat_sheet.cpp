#include "gui/anywhere/shortcuts/cheat_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSysInfo>
#include <QVBoxLayout>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/shell_services.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/anywhere/shortcuts/key_capture_button.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/surfaces/plain_text.h"

namespace orvane::gui::shortcuts {

namespace {

QLabel* text_label(const QString& text, const QString& css, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    theme::palettes::set_stylesheet(l, css);
    return l;
}

}  // namespace

ShortcutsCheatSheet::ShortcutsCheatSheet(ConfigManager* config, HotkeyService* manager, QWidget* parent)
    : BubblePopup(480, parent), config_(config), hotkeys_(manager) {
    setObjectName(QStringLiteral("shortcutsCheatSheet"));
    setWindowTitle(QString::fromLatin1(CHEAT_SHEET_TITLE));
    QVBoxLayout* v = body();
    v->addWidget(text_label(QString::fromLatin1(CHEAT_SHEET_TITLE),
                            QStringLiteral("font-size: 15px; font-weight: 700; color: #F5F7FA; background: transparent;"),
                            this));
    v->addSpacing(6);
    v->addWidget(text_label(QString::fromLatin1(CHEAT_SHEET_NOTE),
                            QStringLiteral("font-size: 11px; color: #6a727f; background: transparent;"), this));
    v->addSpacing(4);
    const auto& rows = hotkeys();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HotkeyRow& r = rows[i];
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->setContentsMargins(0, 4, 0, 4);
        auto* button = new KeyCaptureButton(combo_for(r.key, config_), this);
        button->setFixedWidth(150);
        button->setToolTip(surfaces::plain_tip(hotkey_description(r)));
        connect(button, &KeyCaptureButton::captured, this, [this, i](const QString& combo) { rebind_row(i, combo); });
        buttons_.push_back(button);
        line->addWidget(button);
        line->addWidget(text_label(QString::fromUtf8(r.label),
                                   QStringLiteral("font-size: 12px; font-weight: 600; color: #e6eaf0; background: "
                                                  "transparent;"),
                                   this),
                        1);
        auto* mark = new QLabel(QStringLiteral("?"), this);
        mark->setFixedSize(18, 18);
        mark->setAlignment(Qt::AlignCenter);
        mark->setCursor(Qt::WhatsThisCursor);
        mark->setToolTip(surfaces::plain_tip(hotkey_description(r)));
        theme::palettes::set_stylesheet(mark, QStringLiteral("color: #9fb0c0; background: rgba(255,255,255,0.06); "
                                                             "border-radius: 9px; font-size: 11px; font-weight: bold;"));
        line->addWidget(mark);
        v->addLayout(line);
    }
    v->addSpacing(6);
    warning_ = text_label(QString(), QStringLiteral("font-size: 11px; color: #F2C230; background: transparent;"), this);
    warning_->setObjectName(QStringLiteral("cheatSheetWarning"));
    warning_->hide();
    v->addWidget(warning_);
    v->addSpacing(6);
    v->addWidget(text_label(QStringLiteral("Esc to close"),
                            QStringLiteral("font-size: 11px; color: #6a727f; background: transparent;"), this));
}

void ShortcutsCheatSheet::warn(const QString& text) {
    warning_->setText(text);
    warning_->setVisible(!text.isEmpty());
}

void ShortcutsCheatSheet::rebind_row(std::size_t row, const QString& combo_text) {
    const auto& rows = hotkeys();
    if (row >= rows.size() || row >= buttons_.size()) return;
    const HotkeyRow& r = rows[row];
    const std::string combo = combo_text.toStdString();
    KeyCaptureButton* button = buttons_[row];
    if (const auto clash = find_conflict(config_, r.key, combo)) {
        button->set_combo(combo_for(r.key, config_));
        warn(QString::fromLatin1(CLASH_WARNING).arg(pretty_combo(combo), clash->second));
        return;
    }
    warn(QString());
    bool done = false;
    if (hotkeys_) {
        try {
            const bool bound = hotkeys_->rebind(r.key, combo);
            done = true;
            if (!bound && hotkeys_->is_registered(r.key)) {
                // Refused by the system: the old chord is still the one in force.
                button->set_combo(combo_for(r.key, config_));
                const bool windows = QSysInfo::kernelType() == QLatin1String("winnt");
                warn(QString::fromLatin1(windows ? REFUSED_WARNING_WINDOWS : REFUSED_WARNING_OTHER)
                         .arg(pretty_combo(combo)));
            }
        } catch (...) {
            log_caught("cheat sheet: rebind");
            done = false;
        }
    }
    if (!done && config_) {
        try {
            config_->set({"settings", r.key}, combo);
        } catch (...) {
            // Not saved: the chord in force stays what it was.
        }
    }
}

}  // namespace orvane::gui::shortcuts
