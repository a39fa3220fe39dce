// The program's own ports, for a window whose boxes, pickers and safety
// operations a test leaves alone (they behave as they do in the program;
// such a test never reaches them).  Tests that answer or look at them use
// tests/fakes/ui_ports.h instead.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "gui/window/dashboard/real_ui_ports.h"

namespace orvane::test {

inline gui::controls::UiPorts& program_ports() {
    static gui::dashboard::RealUiPorts ports;
    return ports;
}

// The program's own ports, but every dialog run modally is answered by the
// test instead (the test may work the dialog first; empty: Rejected), each
// noted by its window title.  For tests that keep the program's boxes (a
// ScopedModalPresenter answering them) and answer only the dialogs.
class AnsweredDialogs : public gui::dashboard::RealUiPorts {
public:
    std::function<int(QDialog&)> answer;
    QStringList titles;

    int run_dialog(QDialog& dialog) override {
        titles << dialog.windowTitle();
        return answer ? answer(dialog) : static_cast<int>(QDialog::Rejected);
    }
};

}  // namespace orvane::test
