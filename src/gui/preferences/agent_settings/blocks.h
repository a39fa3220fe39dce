// Small widget makers the agent access section shares.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orvane::gui::agent_settings {

// A wrapped, muted plain-text note.
QLabel* muted_label(const QString& text, QWidget* parent = nullptr);
QPushButton* secondary_button(const QString& text, QWidget* parent = nullptr);
QPushButton* danger_button(const QString& text, QWidget* parent = nullptr);
// A framed card ("settingsBlock": 1 px #2A3140, radius 8) with its column.
QFrame* framed_block(QVBoxLayout** column, int left, int top, int right, int bottom, int spacing,
                     QWidget* parent = nullptr);
// A bold header line.
QLabel* bold_label(const QString& text, QWidget* parent = nullptr);

}  // namespace orvane::gui::agent_settings
