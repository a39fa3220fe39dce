// The looks the text tools' popups share (internal to this folder).
#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orvane::gui::text_tools::looks {

QLabel* title(const QString& text, QWidget* parent, int px = 14);
QLabel* muted_line(const QString& text, QWidget* parent, const char* color = "#6a727f", int px = 11);
QLabel* group_label(const QString& text, QWidget* parent);
QLabel* snippet_label(const QString& text, QWidget* parent);
QPushButton* chip(const QString& label, QWidget* parent);
QPlainTextEdit* text_box(const QString& placeholder, int min_height, QWidget* parent, const QString& padding = "8px 10px",
                         int px = 13);
QLineEdit* instruction_line(QWidget* parent);
// The primary button; `padding` like "7px 16px", `extra` more rules inside it.
QPushButton* primary(const QString& text, const QString& padding, QWidget* parent, int px = 13, bool hover = true);
// A quiet button: `color` its text, `hover` whether its border lights up.
QPushButton* quiet(const QString& text, const QString& color, const QString& padding, QWidget* parent,
                   bool hover = true);

}  // namespace orvane::gui::text_tools::looks
