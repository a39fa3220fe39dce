// One app-wide undo and redo for the person's last actions.  Not a command
// framework: a feature that makes an undoable change pushes a label, a
// callable that puts the old state back and, when it can, one that does the
// change again; each callable alone restores or repeats its state.  The two
// stacks together hold at most the limit, so a long day cannot grow them
// (or the snapshots their callables hold) without end.  Memory only: they
// start empty at every launch.  GUI thread only.
//
// A callable fails only by throwing.  A failed undo or redo keeps its entry
// where it was, so the person can try again, and says so.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace orvane::gui::dashboard {

inline constexpr int kUndoLimit = 25;
inline constexpr char kDefaultUndoLabel[] = "action";

class UndoManager : public QObject {
    Q_OBJECT
public:
    using Fn = std::function<void()>;

    struct Entry {
        QString label;
        Fn undo;
        Fn redo;  // empty: the entry is gone after its undo
    };

    enum class Outcome { Empty, Done, Failed };
    struct Result {
        Outcome outcome = Outcome::Empty;
        QString label;  // the entry's label (empty when there was none)
    };

    explicit UndoManager(int limit = kUndoLimit, QObject* parent = nullptr);

    int limit() const { return limit_; }
    // Registers an entry; false (nothing changes) when undo is empty.
    bool push(const QString& label, Fn undo, Fn redo = {});
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    QString peek_undo() const { return undo_.empty() ? QString() : undo_.back().label; }
    QString peek_redo() const { return redo_.empty() ? QString() : redo_.back().label; }
    Result undo();
    Result redo();
    void clear();
    std::size_t undo_size() const { return undo_.size(); }
    std::size_t redo_size() const { return redo_.size(); }

signals:
    // After every change of the stacks.
    void changed();

private:
    // Runs fn; false when it threw (logged with the label, never the data).
    static bool run(const Fn& fn, const char* what, const QString& label);
    void trim(std::vector<Entry>& stack) const;

    int limit_;
    std::vector<Entry> undo_;
    std::vector<Entry> redo_;
};

}  // namespace orvane::gui::dashboard
