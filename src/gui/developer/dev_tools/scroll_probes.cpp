#include "gui/developer/dev_tools/scroll_probes.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/clock.h"
#include "gui/toolkit/controls/smooth_scroll.h"

namespace orvane::gui::dev_tools {

QDialog* make_wheel_playground(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(QString::fromLatin1(kPlaygroundTitle));
    dialog->resize(kPlaygroundSize, kPlaygroundSize);
    auto* col = new QVBoxLayout(dialog);

    auto* note = new QLabel(QString::fromLatin1(kPlaygroundNote), dialog);
    note->setWordWrap(true);
    col->addWidget(note);

    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("wheelPlaygroundScroll"));
    scroll->setWidgetResizable(true);
    col->addWidget(scroll, 1);

    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    auto pair = [&](const QString& label, QWidget* control) {
        list->addWidget(new QLabel(label, content));
        list->addWidget(control);
    };
    auto* combo = new QComboBox(content);
    combo->addItems(
        {QStringLiteral("Gentle"), QStringLiteral("Direct"), QStringLiteral("Firm"), QStringLiteral("Very strict")});
    pair(QStringLiteral("Dropdown"), combo);
    auto* number = new QSpinBox(content);
    number->setRange(0, 240);
    number->setValue(30);
    number->setSuffix(QStringLiteral(" min"));
    pair(QStringLiteral("Number box"), number);
    auto* time = new QTimeEdit(QTime(9, 0), content);
    time->setDisplayFormat(QStringLiteral("H:mm"));
    pair(QStringLiteral("Time box"), time);
    auto* date = new QDateEdit(local_now().date(), content);
    pair(QStringLiteral("Date box"), date);
    auto* slider = new QSlider(Qt::Horizontal, content);
    slider->setRange(0, 10);
    slider->setValue(5);
    pair(QStringLiteral("Slider"), slider);

    auto* filler = new QLabel(QString::fromLatin1(kPlaygroundFiller), content);
    filler->setWordWrap(true);
    filler->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    filler->setMinimumHeight(kPlaygroundFillerHeight);
    list->addWidget(filler);
    scroll->setWidget(content);
    return dialog;
}

QString toggle_smooth_scroll() {
    namespace smooth = controls::smooth_scroll;
    const bool on = !smooth::is_enabled();
    smooth::set_enabled(on);
    if (!on) return QString::fromLatin1(kSmoothOff);
    return QString::fromLatin1(smooth::active() ? kSmoothOn : kSmoothHeld);
}

}  // namespace orvane::gui::dev_tools
