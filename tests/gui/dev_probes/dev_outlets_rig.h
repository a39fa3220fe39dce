// What the developer handlers reported, recorded in order, and a wait that
// turns the event loop until a worker's answer has come back.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <array>
#include <functional>
#include <vector>

#include "fakes/event_wait.h"
#include "fakes/ui_ports.h"
#include "gui/developer/dev_probes/dev_outlets.h"

namespace orvane::test {

struct Reported {
    QString what;   // "result", "toast" or "box"
    QString title;  // the title, or the toast's kind
    QString text;
    bool error = false;
};

struct OutletRecorder {
    std::vector<Reported> seen;

    gui::dev_probes::DevOutlets outlets() {
        gui::dev_probes::DevOutlets o;
        o.result = [this](const QString& t, const QString& m, bool e) { seen.push_back({"result", t, m, e}); };
        o.toast = [this](const QString& m, const QString& kind) { seen.push_back({"toast", kind, m, false}); };
        o.toast_top = [this](const QString& m) { seen.push_back({"toast", "top", m, false}); };
        o.message_box = [this](const QString& t, const QString& m, bool w) { seen.push_back({"box", t, m, w}); };
        return o;
    }
    const Reported& last() const { return seen.back(); }
};

// The fake ports, keeping also what each question offered: the text of a
// one-line question, the number box's start and bounds, a drop-down's
// items.  With `keep_offered`, a question with no answer scripted is
// answered with what it offered (the first item of a drop-down), as OK
// pressed at once would; otherwise it is cancelled.
struct AskingPorts : FakeUiPorts {
    std::vector<QString> offered_texts;
    std::vector<std::array<int, 3>> offered_numbers;  // start, low, high
    std::vector<QStringList> offered_items;
    bool keep_offered = false;

    std::optional<QString> prompt(QWidget* parent, const QString& title, const QString& body,
                                  const QString& default_text, const QString& placeholder) override {
        offered_texts.push_back(default_text);
        const bool keep = keep_offered && prompts.empty();
        const auto a = FakeUiPorts::prompt(parent, title, body, default_text, placeholder);
        return keep ? std::optional<QString>(default_text) : a;
    }
    std::optional<int> ask_number(QWidget* parent, const QString& title, const QString& body, int value, int low,
                                  int high) override {
        offered_numbers.push_back({value, low, high});
        const bool keep = keep_offered && numbers.empty();
        const auto a = FakeUiPorts::ask_number(parent, title, body, value, low, high);
        return keep ? std::optional<int>(value) : a;
    }
    std::optional<QString> ask_choice(QWidget* parent, const QString& title, const QString& body,
                                      const QStringList& items) override {
        offered_items.push_back(items);
        const bool keep = keep_offered && choices.empty() && !items.isEmpty();
        const auto a = FakeUiPorts::ask_choice(parent, title, body, items);
        return keep ? std::optional<QString>(items.front()) : a;
    }
};

// Turns the event loop until `done` or `ms` have passed.
inline bool spin_until(const std::function<bool()>& done, int ms = 10000) {
    return orvane::test::run_events_until(done, ms);
}

}  // namespace orvane::test
