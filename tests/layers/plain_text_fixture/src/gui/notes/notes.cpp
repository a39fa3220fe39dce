// A page that shows a note's title in every way, right and wrong.
#include "gui/toolkit/surfaces/plain_text.h"

namespace fixture {

QLabel* plain(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

void show(QLabel* title, QLabel* rich, QPushButton* open, QAction* entry, const QString& name, int count) {
    title->setText(QStringLiteral("Notes"));
    title->setToolTip(QString::fromLatin1(kNotesTip));
    title->setToolTip(count > 1 ? QStringLiteral("Many") : QStringLiteral("One"));
    title->setToolTip(QStringLiteral("%1 notes").arg(QString::number(count)));
    title->setToolTip(surfaces::plain_tip(name));
    open->setText(surfaces::plain_button(name));
    entry->setText(surfaces::plain_menu(name));
    rich->setText(QStringLiteral("<b>%1</b> and %2").arg(surfaces::plain_html(name), QStringLiteral("more")));
    auto* fine = plain(QString(), nullptr);
    fine->setText(name);
    auto* made = surfaces::plain_label(QString(), nullptr);
    made->setText(name);

    title->setToolTip(name);
    open->setText(name);
    rich->setText(QStringLiteral("<b>%1</b>").arg(name));
    title->setText(QStringLiteral("%1 (%2)").arg(name).arg(count));
    title->setText(name + QStringLiteral(" notes"));
    rich->setToolTip(name.toHtmlEscaped());
    title->setText(count_line(count));
}

}  // namespace fixture
