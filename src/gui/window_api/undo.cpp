#include "gui/window_api/undo.h"

#include <algorithm>
#include <exception>

#include "core/caught.h"
#include "core/log.h"

namespace orvane::gui::dashboard {

UndoManager::UndoManager(int limit, QObject* parent) : QObject(parent), limit_(std::max(1, limit)) {}

void UndoManager::trim(std::vector<Entry>& stack) const {
    if (stack.size() > static_cast<std::size_t>(limit_))
        stack.erase(stack.begin(), stack.end() - limit_);
}

bool UndoManager::push(const QString& label, Fn undo, Fn redo) {
    if (!undo) return false;
    undo_.push_back({label.isEmpty() ? QString::fromLatin1(kDefaultUndoLabel) : label, std::move(undo), std::move(redo)});
    trim(undo_);
    redo_.clear();
    emit changed();
    return true;
}

bool UndoManager::run(const Fn& fn, const char* what, const QString& label) {
    // A failed callable must never take the program down; the log names the
    // action (the program's own words) and the kind of failure, never what
    // it was restoring.
    try {
        fn();
        return true;
    } catch (const std::exception&) {
        log::warningf("%s failed: %s (%s)", what, label.toStdString(), caught_kind());
    } catch (...) {
        log::warningf("%s failed: %s (%s)", what, label.toStdString(), caught_kind());
    }
    return false;
}

UndoManager::Result UndoManager::undo() {
    if (undo_.empty()) return {};
    // Off the stack while it runs, so a callable that pushes cannot move it.
    Entry done = std::move(undo_.back());
    undo_.pop_back();
    const QString label = done.label;
    if (!run(done.undo, "undo", label)) {
        undo_.push_back(std::move(done));
        return {Outcome::Failed, label};
    }
    if (done.redo) {
        redo_.push_back(std::move(done));
        trim(redo_);
    }
    emit changed();
    return {Outcome::Done, label};
}

UndoManager::Result UndoManager::redo() {
    if (redo_.empty()) return {};
    Entry done = std::move(redo_.back());
    redo_.pop_back();
    const QString label = done.label;
    if (!run(done.redo, "redo", label)) {
        redo_.push_back(std::move(done));
        return {Outcome::Failed, label};
    }
    undo_.push_back(std::move(done));
    trim(undo_);
    emit changed();
    return {Outcome::Done, label};
}

void UndoManager::clear() {
    if (undo_.empty() && redo_.empty()) return;
    undo_.clear();
    redo_.clear();
    emit changed();
}

}  // namespace orvane::gui::dashboard
