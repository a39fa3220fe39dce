// The "where the minutes went" panel under the hero card's ring.  Its own
// content arrives with the stat breakdown cards; until then the panel
// stays closed and hidden, and opening it does nothing.
#pragma once

#include <QFrame>
#include <QString>
#include <functional>

#include "core/json.h"

namespace orvane::gui::today {

// fill(key, details): puts today's figures for "focused", "distracted" or
// "nudges" into a breakdown list.
using BreakdownFill = std::function<void(const QString& key, json& details)>;

class RingBreakdown : public QFrame {
    Q_OBJECT
public:
    explicit RingBreakdown(QWidget* parent = nullptr) : QFrame(parent) {
        setObjectName(QStringLiteral("ringBreakdown"));
        hide();
    }
    void set_fill(BreakdownFill fill) { fill_ = std::move(fill); }
    bool has_fill() const { return static_cast<bool>(fill_); }
    bool is_open() const { return false; }
    void toggle() {}
    // Refills only while open.
    void refresh() {}

private:
    BreakdownFill fill_;
};

}  // namespace orvane::gui::today
