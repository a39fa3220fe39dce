#include "gui/companion_chat/cowork_forms/duration_picker.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <algorithm>

#include "gui/theme/font_css.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::cowork_forms {

DurationPicker::DurationPicker(const std::vector<DurationChoice>& choices, int minutes, QWidget* parent)
    : QWidget(parent), selected_(minutes) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (const DurationChoice& c : choices) {
        auto* chip = new QPushButton(QString::fromUtf8(c.label), this);
        chip->setObjectName(QStringLiteral("durationChip"));
        chip->setCheckable(true);
        chip->setMinimumHeight(36);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAutoDefault(false);
        group_->addButton(chip, c.minutes);
        chips_ << chip;
        row->addWidget(chip);
    }
    spin_ = new QSpinBox(this);
    spin_->setObjectName(QStringLiteral("durationSpin"));
    spin_->setRange(kSpinMin, kSpinMax);
    spin_->setSingleStep(kSpinStep);
    spin_->setSuffix(QStringLiteral(" min"));
    {
        // The spin box shows the nearest value it holds; the selection keeps
        // the given one.
        const QSignalBlocker quiet(spin_);
        spin_->setValue(std::clamp(minutes, kSpinMin, kSpinMax));
    }
    row->addWidget(spin_);
    row->addStretch(1);
    mark_chips(minutes);
    connect(group_, &QButtonGroup::idClicked, this, &DurationPicker::on_chip);
    connect(spin_, &QSpinBox::valueChanged, this, &DurationPicker::on_spin);
}

int DurationPicker::selected() const { return std::max(1, selected_); }

int DurationPicker::chosen_chip() const {
    const int id = group_->checkedId();
    return id < 0 ? 0 : id;
}

void DurationPicker::on_chip(int minutes) {
    selected_ = minutes;
    const QSignalBlocker quiet(spin_);
    spin_->setValue(std::clamp(minutes, kSpinMin, kSpinMax));
}

void DurationPicker::on_spin(int value) {
    selected_ = value;
    mark_chips(value);
}

void DurationPicker::mark_chips(int minutes) {
    // An exclusive group cannot uncheck its last button: lifted for a moment.
    group_->setExclusive(false);
    for (QPushButton* chip : chips_) chip->setChecked(group_->id(chip) == minutes);
    group_->setExclusive(true);
}

QString form_stylesheet() {
    return QStringLiteral(
        "QDialog { background: #0F1115; }"
        "QLabel { background: transparent; }"
        "QLabel#formHeading { color: #F5F7FA; }"
        "QLabel#durationLabel { color: #9aa3b2; font-size: 12px; font-weight: 600; letter-spacing: 0.5px; "
        "padding-top: 4px; }"
        "QLineEdit, QPlainTextEdit, QSpinBox { background: #161B23; color: #F5F7FA; border: 1px solid #252a33; "
        "border-radius: 8px; }"
        "QLineEdit:focus, QPlainTextEdit:focus, QSpinBox:focus { border: 1px solid #18C8C8; }"
        "QLineEdit { font-size: 14px; padding: 8px 10px; }"
        "QPlainTextEdit { font-size: 13px; padding: 6px 8px; }"
        "QSpinBox { font-size: 13px; padding: 6px 8px; min-height: 22px; }"
        "QPushButton#durationChip { background: rgba(255, 255, 255, 0.04); color: #F5F7FA; "
        "border: 1px solid rgba(255, 255, 255, 0.12); border-radius: 8px; padding: 8px 14px; font-size: 13px; }"
        "QPushButton#durationChip:hover { background: rgba(24, 200, 200, 0.10); border: 1px solid #18C8C8; }"
        "QPushButton#durationChip:checked { background: rgba(24, 200, 200, 0.18); border: 1px solid #18C8C8; "
        "color: #18C8C8; font-weight: 700; }"
        "QPushButton#acceptButton { background: #18C8C8; color: #0F1115; font-weight: 700; border: none; "
        "border-radius: 8px; padding: 9px 18px; }"
        "QPushButton#acceptButton:hover { background: #2ed8d8; }"
        "QPushButton#cancelButton { background: transparent; color: #9aa3b2; "
        "border: 1px solid rgba(255, 255, 255, 0.12); border-radius: 8px; padding: 9px 16px; }"
        "QPushButton#cancelButton:hover { color: #F5F7FA; border: 1px solid rgba(255, 255, 255, 0.28); }"
        "QCheckBox { color: #cfd6e0; font-size: 12px; spacing: 8px; }"
        "QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #3a4150; border-radius: 4px; "
        "background: #161B23; }"
        "QCheckBox::indicator:checked { background: #18C8C8; border: 1px solid #18C8C8; }");
}

QVBoxLayout* form_frame(QDialog* dialog, const QString& title, int min_width) {
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog->setMinimumWidth(min_width);
    theme::palettes::set_stylesheet(dialog, form_stylesheet());
    auto* col = new QVBoxLayout(dialog);
    col->setContentsMargins(24, 22, 24, 22);
    col->setSpacing(14);
    return col;
}

QLabel* form_heading(const QString& text, int px, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("formHeading"));
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Bold);
    l->setFont(f);
    // The application stylesheet's font size would win over the font set.
    theme::palettes::set_stylesheet(l, theme::font_css(f));
    return l;
}

QLabel* form_line(const QString& text, const QString& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("formLine"));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    theme::palettes::set_stylesheet(l, QStringLiteral("QLabel { color: %1; font-size: 13px; }").arg(colour));
    return l;
}

QLabel* form_duration_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("durationLabel"));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QHBoxLayout* form_footer(QDialog* dialog, const QString& cancel, const QString& accept) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* no = new QPushButton(cancel, dialog);
    no->setObjectName(QStringLiteral("cancelButton"));
    no->setAutoDefault(false);
    no->setCursor(Qt::PointingHandCursor);
    auto* yes = new QPushButton(accept, dialog);
    yes->setObjectName(QStringLiteral("acceptButton"));
    yes->setDefault(true);
    yes->setCursor(Qt::PointingHandCursor);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(no);
    row->addWidget(yes);
    return row;
}

}  // namespace orvane::gui::cowork_forms
