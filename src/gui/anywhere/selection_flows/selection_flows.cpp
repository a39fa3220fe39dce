#include "gui/anywhere/selection_flows/selection_flows.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include "ai/capture_engine.h"
#include "ai/one_shot_worker.h"
#include "core/json.h"
#include "core/log.h"
#include "core/selection_settings.h"
#include "core/settings.h"
#include "core/text_clean.h"
#include "core/worker_threads.h"
#include "data/snippet_store.h"
#include "gui/anywhere/anywhere_lists/snippet_manager.h"
#include "gui/anywhere/anywhere_lists/snippet_picker.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/anywhere/text_tools/text_tools.h"
#include "gui/anywhere/text_tools/write_field.h"
#include "oslayer/key_injection.h"

namespace orvane::gui::selection_flows {

namespace {

using text_tools::RewriteSelectionPopup;
using text_tools::SelectionActionsPopup;
using text_tools::WritePreviewPopup;
using text_tools::WriteRequestPopup;

constexpr char kFlowsName[] = "selectionFlows";

std::string type_name(const std::exception& e) { return typeid(e).name(); }

// The answer's fields, read without a throw: a wrong kind reads as empty.
std::string text_field(const json& answer, const char* key) {
    auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}
double number_field(const json& answer, const char* key) {
    auto it = answer.find(key);
    if (it == answer.end() || !it->is_number()) return 0.0;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : 0.0;
}
long long whole_field(const json& answer, const char* key) { return std::llround(number_field(answer, key)); }

// Code points, as the shortcut was typed: one Backspace each.
int code_points(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

template <class Popup>
void close_old(QPointer<Popup>& slot) {
    if (slot) slot->close();
    slot.clear();
}

}  // namespace

// ---------------------------------------------------------------------------

SystemClipboard::SystemClipboard(QClipboard* clipboard, QObject* parent)
    : QObject(parent), clipboard_(clipboard ? clipboard : QGuiApplication::clipboard()) {
    if (clipboard_)
        connect(clipboard_, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) ++changes_;
        });
}

QString SystemClipboard::text() { return clipboard_ ? clipboard_->text(QClipboard::Clipboard) : QString(); }

void SystemClipboard::set_text(const QString& text) {
    if (clipboard_) clipboard_->setText(text, QClipboard::Clipboard);
}

QStringList action_item_lines(const QString& answer) {
    // One leading bullet or list number with the white space after it;
    // nothing else of the line is touched.
    static const QRegularExpression prefix(QStringLiteral("^(?:[-*\u2022]|\\d+[.)])\\s*"));
    QStringList out;
    for (QString line : answer.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        line.remove(prefix);
        line = line.trimmed();
        if (!line.isEmpty()) out << line;
    }
    return out;
}

// ---------------------------------------------------------------------------

void background_thread(std::function<void()> work) { workers::start("selection-capture", std::move(work)); }

SelectionFlows::SelectionFlows(controls::UiPorts& ui, FlowServices services, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(services)) {
    if (!s_.clipboard) throw std::invalid_argument("the selection flows need a clipboard");
    if (!s_.cloud_off_note) throw std::invalid_argument("the selection flows need the fully-local line");
    if (!s_.say_floating) throw std::invalid_argument("the selection flows need the floating card");
    if (!s_.run_on_main) throw std::invalid_argument("the selection flows need a way to the GUI thread");
    if (!s_.mic.make_worker) throw std::invalid_argument("the write request's microphone needs its worker factory");
    setObjectName(QString::fromLatin1(kFlowsName));
    self_ = this;
}

SelectionFlows::~SelectionFlows() {
    close_old(write_request_);
    close_old(write_preview_);
    close_old(rewrite_);
    close_old(actions_);
    close_old(picker_);
}

text_tools::WriteRequestPopup* SelectionFlows::write_request() const { return write_request_; }
text_tools::WritePreviewPopup* SelectionFlows::write_preview() const { return write_preview_; }
text_tools::RewriteSelectionPopup* SelectionFlows::rewrite_popup() const { return rewrite_; }
text_tools::SelectionActionsPopup* SelectionFlows::actions_popup() const { return actions_; }
anywhere::SnippetPickerPopup* SelectionFlows::snippet_picker() const { return picker_; }

std::shared_ptr<ai::CaptureEngine> SelectionFlows::engine() const {
    try {
        return s_.engine ? s_.engine() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

QString SelectionFlows::cloud_off_note() const {
    try {
        return s_.cloud_off_note();
    } catch (...) {
        return {};
    }
}

void SelectionFlows::say(const QString& message, int duration_ms) const {
    try {
        s_.say_floating(message, duration_ms);
    } catch (const std::exception& e) {
        log::infof("floating message failed: %s", type_name(e));
    } catch (...) {
        log::info("floating message failed: unknown");
    }
}

void SelectionFlows::later(int ms, std::function<void()> fn) { ui_.single_shot(ms, this, std::move(fn)); }

void SelectionFlows::hop(std::function<void()> fn) const {
    s_.run_on_main(std::move(fn));
}

void SelectionFlows::read_selection(const char* blank_line,
                                    std::function<void(std::uint64_t target, const QString&)> then) {
    const std::uint64_t target = os::foreground_window();
    // Whether the copy chord copied anything is told by the clipboard's
    // change count: with nothing selected the clipboard keeps what it held
    // before, and that earlier text must not pass for a selection.
    const std::uint64_t before = s_.clipboard->change_count();
    os::send_copy();
    QPointer<SelectionFlows> self(this);
    later(kCopyReadMs, [self, target, before, blank_line, then = std::move(then)] {
        if (!self) return;
        const bool copied = self->s_.clipboard->change_count() != before;
        const QString text = copied ? self->s_.clipboard->text() : QString();
        if (text.trimmed().isEmpty()) {
            log::infof("selection: nothing selected (copied %s)", copied);
            self->say(QString::fromUtf8(blank_line));
            return;
        }
        then(target, text);
    });
}

void SelectionFlows::put_back(std::uint64_t target, const QString& text, const char* success, const char* failure) {
    try {
        s_.clipboard->set_text(text);
    } catch (...) {
        // The focus and paste still go ahead; the line tells the truth either way.
    }
    if (os::focus_window(target)) {
        later(kPasteBackMs, [] { os::send_paste(); });
        say(QString::fromUtf8(success));
    } else {
        log::info("selection: the target window did not come back");
        say(QString::fromUtf8(failure));
    }
}

// --- write into field --------------------------------------------------------

void SelectionFlows::start_write_into_field() {
    const std::uint64_t target = os::foreground_window();
    close_old(write_request_);
    close_old(write_preview_);
    ++write_request_count_;  // an earlier request's text no longer goes in
    auto* popup = new WriteRequestPopup(ui_, s_.config, s_.mic);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    write_request_ = popup;
    connect(popup, &WriteRequestPopup::requested, this,
            [this, target](const QString& request) { write_requested(target, request); });
    popup->show_centered();
}

void SelectionFlows::write_requested(std::uint64_t target, const QString& request) {
    write_target_ = target;
    write_text_ = request;
    const int request_number = ++write_request_count_;
    close_old(write_preview_);
    bool auto_insert = false;
    try {
        auto_insert = s_.config && settings::write_auto_insert.get(*s_.config);
    } catch (...) {
        auto_insert = false;
    }
    if (auto_insert && cloud_off_note().isEmpty()) {
        auto eng = engine();
        if (!eng) {
            say(QString::fromUtf8(kSignIn));
            return;
        }
        say(QString::fromUtf8(kWriting), kWritingNoticeMs);
        auto* worker = new text_tools::GenerateWorker(eng, request);
        QPointer<SelectionFlows> self(this);
        connect(worker, &ai::OneShotWorker::done, this, [self, target, request_number](const QString& result) {
            if (!self || self->write_request_count_ != request_number) return;
            if (result.trimmed().isEmpty()) {
                self->say(QString::fromUtf8(kGenerateFailed));
                return;
            }
            self->put_back(target, result, kWriteInserted, kWriteNoFocus);
        });
        ai::live_workers().start(worker);
        return;
    }
    auto* preview = new WritePreviewPopup(request);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    write_preview_ = preview;
    connect(preview, &WritePreviewPopup::insert_requested, this, [this](const QString& text) {
        close_old(write_preview_);
        put_back(write_target_, text, kWriteInserted, kWriteNoFocus);
    });
    connect(preview, &WritePreviewPopup::regenerate_requested, this, [this] { write_generate(); });
    preview->show_centered();
    write_generate();
}

void SelectionFlows::write_generate() {
    QPointer<WritePreviewPopup> preview = write_preview_;
    if (!preview) return;
    auto eng = engine();
    const QString note = cloud_off_note();
    if (!eng || !note.isEmpty()) {
        preview->set_text(QString(), note);
        return;
    }
    preview->set_working();
    auto* worker = new text_tools::GenerateWorker(eng, write_text_);
    // The preview is the receiver: a preview closed meanwhile gets nothing.
    connect(worker, &ai::OneShotWorker::done, preview, [preview](const QString& result) {
        if (preview) preview->set_text(result);
    });
    ai::live_workers().start(worker);
}

// --- rewrite selection -------------------------------------------------------

void SelectionFlows::start_rewrite_selection() {
    read_selection(kSelectForRewrite,
                   [this](std::uint64_t target, const QString& selection) { open_rewrite(target, selection); });
}

void SelectionFlows::open_rewrite(std::uint64_t target, const QString& selection) {
    close_old(rewrite_);
    auto* popup = new RewriteSelectionPopup(selection);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    rewrite_ = popup;
    QPointer<RewriteSelectionPopup> guard(popup);
    connect(popup, &RewriteSelectionPopup::rewrite_requested, this,
            [this, guard](const QString& text, const QString& instruction) {
                if (!guard) return;
                auto eng = engine();
                const QString note = cloud_off_note();
                if (!eng || !note.isEmpty()) {
                    guard->set_result(QString(), note);
                    return;
                }
                auto* worker = new text_tools::TransformWorker(eng, text, instruction);
                connect(worker, &ai::OneShotWorker::done, guard, [guard](const QString& result) {
                    if (guard) guard->set_result(result);
                });
                ai::live_workers().start(worker);
            });
    connect(popup, &RewriteSelectionPopup::replace_requested, this, [this, guard, target](const QString& result) {
        if (guard) guard->close();
        put_back(target, result, kReplaced, kRewriteNoFocus);
    });
    popup->show_centered();
}

// --- selection actions -------------------------------------------------------

void SelectionFlows::start_selection_actions() {
    read_selection(kSelectForActions,
                   [this](std::uint64_t target, const QString& selection) { open_actions(target, selection); });
}

void SelectionFlows::open_actions(std::uint64_t target, const QString& selection) {
    close_old(actions_);
    QString last;
    try {
        if (s_.config) last = QString::fromStdString(settings::last_selection_instruction.get(*s_.config));
    } catch (...) {
        last.clear();
    }
    auto* popup = new SelectionActionsPopup(selection, last);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    actions_ = popup;
    actions_selection_ = selection;
    QPointer<SelectionActionsPopup> guard(popup);
    connect(popup, &SelectionActionsPopup::run_requested, this, [this, guard, selection](const QString& instruction) {
        if (!guard) return;
        try {
            if (s_.config) settings::last_selection_instruction.set(*s_.config, instruction.toStdString());
        } catch (...) {
            // Remembering the instruction is a courtesy; the run goes on.
        }
        auto eng = engine();
        const QString note = cloud_off_note();
        if (!eng || !note.isEmpty()) {
            guard->set_result(QString(), note);
            return;
        }
        // The selection as it was copied, whatever the popup shows of it.
        auto* worker = new text_tools::TransformWorker(eng, selection, instruction);
        connect(worker, &ai::OneShotWorker::done, guard, [guard](const QString& result) {
            if (guard) guard->set_result(result);
        });
        ai::live_workers().start(worker);
    });
    connect(popup, &SelectionActionsPopup::replace_requested, this, [this, guard, target](const QString& result) {
        if (guard) guard->close();
        put_back(target, result, kReplaced, kActionsNoFocus);
    });
    connect(popup, &SelectionActionsPopup::capture_requested, this, [this](const QString& kind) { capture(kind); });
    popup->show_centered();
}

void SelectionFlows::capture(const QString& kind) {
    QPointer<SelectionActionsPopup> popup = actions_;
    if (!popup) return;
    auto eng = engine();
    if (!eng) {
        popup->set_status(QString::fromUtf8(kSignIn));
        return;
    }
    const bool tasks = kind == QStringLiteral("tasks");
    if (!tasks && kind != QStringLiteral("reminders")) return;
    if (tasks) {
        // Reminder detection has a path on this machine; the task list needs the cloud.
        const QString note = cloud_off_note();
        if (!note.isEmpty()) {
            popup->set_result(QString(), note);
            return;
        }
    }
    popup->set_status(QString::fromUtf8(kWorking));
    const std::string selection = actions_selection_.toStdString();
    QPointer<SelectionFlows> self(this);
    // The thread touches no widget and no store and never reads the flows
    // object: it asks, then hands one action to the GUI thread.
    const std::function<void(std::function<void()>)> post = s_.run_on_main;
    std::function<void()> work;
    if (tasks) {
        work = [eng, selection, post, self, popup] {
            std::string answer;
            try {
                answer = eng->transform_text(selection, kTasksInstruction);
            } catch (...) {
                answer.clear();
            }
            post([self, popup, answer] {
                if (!self || !popup) return;
                const QStringList lines = action_item_lines(QString::fromStdString(answer));
                if (lines.isEmpty()) {
                    popup->set_status(QString::fromUtf8(kNoActionItems));
                    return;
                }
                try {
                    if (!self->s_.add_action_items) throw std::runtime_error("no today list");
                    const auto [count, words] = self->s_.add_action_items(lines);
                    log::infof("selection: %d action item(s) added", count);
                    popup->set_status(words);
                } catch (const std::exception& e) {
                    log::warningf("action items failed: %s", type_name(e));
                    popup->set_status(QString::fromUtf8(kActionItemsFailed));
                } catch (...) {
                    log::warning("action items failed: unknown");
                    popup->set_status(QString::fromUtf8(kActionItemsFailed));
                }
            });
        };
    } else {
        work = [eng, selection, post, self, popup] {
            std::optional<json> answer;
            try {
                answer = eng->detect_reminder_in_text(selection);
            } catch (...) {
                answer.reset();
            }
            post([self, popup, answer] {
                if (!self || !popup) return;
                const bool usable = answer && answer->is_object() && text_field(*answer, "error_reason").empty() &&
                                    number_field(*answer, "fire_at_ts") > 0;
                if (!usable) {
                    popup->set_status(QString::fromUtf8(kNoReminder));
                    return;
                }
                QString content = QString::fromStdString(text_field(*answer, "content")).trimmed();
                if (content.isEmpty()) content = QStringLiteral("reminder");
                // Cut by code points, never inside a surrogate pair.
                const auto ucs4 = content.toUcs4();
                if (ucs4.size() > kReminderContentChars)
                    content = QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs4.constData()), kReminderContentChars);
                const double fire_at = number_field(*answer, "fire_at_ts");
                const double appointment = std::max(0.0, number_field(*answer, "appointment_at_ts"));
                const long long travel = whole_field(*answer, "travel_minutes");
                const long long prep = whole_field(*answer, "prep_buffer_minutes");
                log::infof("selection: reminder found (fires %d)", static_cast<long long>(fire_at));
                if (self->s_.confirm_reminder)
                    self->s_.confirm_reminder(content, fire_at, QString::fromLatin1(kReminderSource), appointment,
                                              travel, prep);
                popup->set_status(QString::fromUtf8(kReminderSet));
            });
        };
    }
    if (s_.start_background) s_.start_background(std::move(work));
}

// --- smart paste -------------------------------------------------------------

void SelectionFlows::smart_paste() {
    const std::uint64_t target = os::foreground_window();
    const QString copied = s_.clipboard->text();
    if (copied.trimmed().isEmpty()) {
        say(QString::fromUtf8(kClipboardEmpty));
        return;
    }
    const QString cleaned = QString::fromStdString(clean_text(copied.toStdString()));
    // The cleaned text takes the copied text's place for good: a later
    // Ctrl+V pastes it again.
    try {
        s_.clipboard->set_text(cleaned);
    } catch (...) {
    }
    if (os::focus_window(target)) {
        later(kSmartPasteMs, [] { os::send_paste(); });
        say(QString::fromUtf8(kCleanedPasted));
    } else {
        say(QString::fromUtf8(kCleanedNoFocus));
    }
}

// --- snippets ----------------------------------------------------------------

void SelectionFlows::show_snippet_picker() {
    try {
        if (s_.close_helm) s_.close_helm();
    } catch (...) {
    }
    // The window in front once the Rera has gone.
    const std::uint64_t target = os::foreground_window();
    close_old(picker_);
    auto* picker = new anywhere::SnippetPickerPopup(s_.snippets);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker_ = picker;
    connect(picker, &anywhere::SnippetPickerPopup::chosen, this,
            [this, target](const QString& body) { _paste_into(target, body); });
    connect(picker, &anywhere::SnippetPickerPopup::manage_requested, this, [this] { open_snippet_manager(); });
    picker->show_centered();
}

void SelectionFlows::open_snippet_manager() {
    anywhere::SnippetManagerDialog dialog(s_.snippets, s_.window.data());
    ui_.run_dialog(dialog);
}

void SelectionFlows::_paste_into(std::uint64_t target, const QString& text) {
    try {
        s_.clipboard->set_text(text);
    } catch (...) {
    }
    if (os::focus_window(target)) later(kPasteIntoMs, [] { os::send_paste(); });
}

void SelectionFlows::_expand(const std::string& shortcut) {
    // On the snippet watch's thread: the store's lookup is locked and the
    // Backspaces go straight out; the clipboard waits for the GUI thread.
    if (!s_.snippets) return;
    std::optional<Snippet> snippet;
    try {
        snippet = s_.snippets->find_by_shortcut(shortcut);
    } catch (...) {
        return;
    }
    if (!snippet || snippet->body.empty()) return;
    os::send_backspaces(code_points(shortcut));
    // The guard was made on the GUI thread; a copy is safe here.
    QPointer<SelectionFlows> self = self_;
    std::shared_ptr<ClipboardPort> clipboard = s_.clipboard;
    hop([self, clipboard, body = QString::fromStdString(snippet->body)] {
        if (!self) return;
        try {
            clipboard->set_text(body);
        } catch (...) {
        }
        os::send_paste();
    });
}

SelectionFlows* selection_flows_of(QObject& window) {
    return window.findChild<SelectionFlows*>(QString::fromLatin1(kFlowsName), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::selection_flows
