// The developer section's result dialogs, read back from the ports that
// ran them: made over a test's FakeUiPorts (or the dialog answer of other
// test ports), it answers each DevResultDialog run there as Close would,
// noting its title, message and error flag, and hands every other dialog
// to the answer that was there before it (or to `others`, set later).
// Made after the ports and gone before them; it puts the earlier answer
// back when it goes.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "fakes/ui_ports.h"
#include "gui/developer/dev_tools/result_dialog.h"

namespace orvane::test {

struct ShownResult {
    QString title;
    QString message;
    bool error = false;
};

class DevResults {
public:
    explicit DevResults(FakeUiPorts& ui) : DevResults(ui.dialog_with) {}
    // Over a dialog answer of another kind of ports (empty: Rejected).
    explicit DevResults(std::function<int(QDialog&)>& answer) : others(std::move(answer)), slot_(answer) {
        slot_ = [this](QDialog& dialog) { return this->answer(dialog); };
    }
    ~DevResults() { slot_ = std::move(others); }
    DevResults(const DevResults&) = delete;
    DevResults& operator=(const DevResults&) = delete;

    const std::vector<ShownResult>& shown() const { return shown_; }
    // The latest; an empty one when none was shown.
    const ShownResult& last() const {
        static const ShownResult none;
        return shown_.empty() ? none : shown_.back();
    }
    void clear() { shown_.clear(); }

    // Answers the dialogs that are not results (empty: Rejected).
    std::function<int(QDialog&)> others;

private:
    int answer(QDialog& dialog) {
        auto* result = qobject_cast<gui::dev_tools::DevResultDialog*>(&dialog);
        if (!result) return others ? others(dialog) : static_cast<int>(QDialog::Rejected);
        shown_.push_back({result->windowTitle(), result->message(), result->error()});
        return static_cast<int>(QDialog::Accepted);
    }

    std::function<int(QDialog&)>& slot_;
    std::vector<ShownResult> shown_;
};

}  // namespace orvane::test
