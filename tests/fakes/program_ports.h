// The program's own ports, for a window whose boxes, pickers and safety
// operations a test leaves alone (they behave as they do in the program;
// such a test never reaches them).  Tests that answer or look at them use
// tests/fakes/ui_ports.h instead.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "gui/window/dashboard/real_ui_ports.h"

namespace orvane::test {

inline gui::controls::UiPorts& program_ports() {
    static gui::dashboard::RealUiPorts ports;
    return ports;
}

// The program's own ports, but every dialog run modally is answered by the
// test instead (the test may work the dialog first; empty: Rejected), each
// noted by its window title.  For tests that keep the program's boxes and
// answer only the dialogs.
class AnsweredDialogs : public gui::dashboard::RealUiPorts {
public:
    std::function<int(QDialog&)> answer;
    QStringList titles;

    int run_dialog(QDialog& dialog) override {
        titles << dialog.windowTitle();
        return answer ? answer(dialog) : static_cast<int>(QDialog::Rejected);
    }
};

// The program's own ports, but its boxes are answered by the test instead
// of shown, each noted in `asked` by its title: every question `yes`, every
// one-line and password question `typed` (nothing: a cancel).  For a
// window whose other ports must stay the program's (its timers, toasts and
// capsules real).
class AnsweredBoxes : public gui::dashboard::RealUiPorts {
public:
    bool yes = true;
    std::optional<QString> typed;
    QStringList asked;

    void alert(QWidget*, const QString& title, const QString&, const QString&) override { asked << title; }
    bool confirm(QWidget*, const QString& title, const QString&, const QString&, const QString&, bool,
                 bool) override {
        asked << title;
        return yes;
    }
    std::optional<QString> prompt(QWidget*, const QString& title, const QString&, const QString&,
                                  const QString&) override {
        asked << title;
        return typed;
    }
    std::optional<QString> ask_secret(QWidget*, const QString& title, const QString&) override {
        asked << title;
        return typed;
    }
};

}  // namespace orvane::test
