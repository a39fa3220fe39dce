#include "gui/toolkit/controls/sizing.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLayout>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <set>

namespace orvane::gui::controls {

QWidget* open_within_a_laptop(QWidget* dialog, int width, int height) {
    if (!dialog) return dialog;
    try {
        dialog->resize(std::min(width, LAPTOP_DIALOG_BOX.width()), std::min(height, LAPTOP_DIALOG_BOX.height()));
    } catch (...) {
    }
    return dialog;
}

QWidget* floor_at_its_own_text(QWidget* dialog) {
    if (!dialog) return dialog;
    try {
        dialog->adjustSize();
        const QSize hint = dialog->sizeHint();
        const QSize declared = dialog->minimumSize();
        const int w = std::max(declared.width(), std::min(hint.width(), LAPTOP_DIALOG_BOX.width()));
        const int h = std::max(declared.height(), std::min(hint.height(), LAPTOP_DIALOG_BOX.height()));
        dialog->setMinimumSize(w, h);
    } catch (...) {
    }
    return dialog;
}

QPushButton* fit_button(QPushButton* button, int minimum, int pad) {
    if (!button) return button;
    try {
        button->setMaximumWidth(QWIDGETSIZE_MAX);
        const QString text = button->text();
        const int advance = text.isEmpty() ? 0 : QFontMetrics(button->font()).horizontalAdvance(text);
        int need = advance + pad;
        try {
            need = std::max(need, button->sizeHint().width());
        } catch (...) {
        }
        button->setMinimumWidth(std::max(need, minimum));
    } catch (...) {
    }
    return button;
}

QComboBox* choice_combo(const std::vector<int>& values, const QVariant& current,
                        const std::function<QString(int)>& label, QWidget* parent) {
    std::set<int> items(values.begin(), values.end());
    bool has_current = false;
    int now = 0;
    if (current.isValid() && !current.isNull()) {
        bool ok = false;
        if (current.typeId() == QMetaType::Double || current.typeId() == QMetaType::Float) {
            now = static_cast<int>(current.toDouble(&ok));
        } else {
            now = current.toString().trimmed().toInt(&ok);
        }
        has_current = ok;
    }
    if (has_current) items.insert(now);
    auto* combo = new QComboBox(parent);
    for (int n : items) combo->addItem(label ? label(n) : QString::number(n), n);
    const int index = has_current ? combo->findData(now) : -1;
    combo->setCurrentIndex(index >= 0 ? index : 0);
    return combo;
}

}  // namespace orvane::gui::controls
