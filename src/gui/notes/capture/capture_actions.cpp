#include "gui/notes/capture/capture_actions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "ai/capture_engine.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/time_text.h"
#include "data/day_records.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "gui/notes/capture/capture_answers.h"
#include "gui/notes/capture/capture_helpers.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/notes/capture/capture_road.h"
#include "gui/toolkit/surfaces/toast.h"

namespace orvane::gui::capture {

namespace {

const char* const kCategories[][2] = {
    {"Task", "task"}, {"Reminder", "reminder"}, {"Idea", "idea"}, {"Note", "note"}, {"Question", "question"}};

void hop(const std::function<void(std::function<void()>)>& run_on_main, std::function<void()> fn) {
    run_on_main(std::move(fn));
}

template <class Fn>
void best_effort(Fn&& fn) {
    try {
        fn();
    } catch (...) {
        // Toasts, refreshes and undo entries are extras: the change itself stands.
    }
}

}  // namespace

QString captures_count(std::size_t n) {
    return QStringLiteral("%1 capture%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

CaptureActionsController::CaptureActionsController(controls::UiPorts& ui, ActionServices services, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(services)) {
    require_hop(s_.run_on_main, "the capture actions");
    // A reminder read from a capture is always stored the road's way, which
    // also says when it fires.
    if (!s_.confirm_reminder) throw std::invalid_argument("the capture actions need the reminder confirmation");
    setObjectName(QStringLiteral("captureActions"));
}

CaptureActions CaptureActionsController::hooks() {
    const QPointer<CaptureActionsController> self(this);
    CaptureActions a;
    a.act = [self](const std::string& id, const QString& action) {
        if (self) self->act(id, action);
    };
    a.bulk_act = [self](const QString& action) {
        if (self) self->bulk_act(action);
    };
    a.card_double_click = [self](const std::string& id) {
        if (self) self->card_double_click(id);
    };
    return a;
}

std::optional<BrainDumpItem> CaptureActionsController::find(const std::string& id) const {
    if (!s_.store) return std::nullopt;
    for (BrainDumpItem& c : s_.store->all(std::nullopt))
        if (c.id == id) return std::move(c);
    return std::nullopt;
}

void CaptureActionsController::act(const std::string& id, const QString& action) {
    if (!s_.store) return;
    if (action == QLatin1String("edit")) {
        edit_item(id);
    } else if (action == QLatin1String("done")) {
        s_.store->mark_done(id);
    } else if (action == QLatin1String("archive")) {
        s_.store->archive(id);
    } else if (action == QLatin1String("pin")) {
        s_.store->toggle_pin(id);
    } else if (action == QLatin1String("promote")) {
        to_mission(id);
    } else if (action == QLatin1String("to_note")) {
        to_note(id);
    } else if (action == QLatin1String("remind")) {
        set_reminder(id);
    } else if (action == QLatin1String("delete")) {
        delete_ids({id});
    }
}

void CaptureActionsController::delete_ids(const std::vector<std::string>& ids) {
    // The copies come first: once deleted there is nothing to copy.
    const std::vector<BrainDumpItem> snap = snapshot(ids);
    for (const std::string& id : ids) {
        try {
            s_.store->remove(id);
        } catch (const std::exception& e) {
            log::warningf("brain dump: delete of %s failed (%s)", id, std::string(typeid(e).name()));
        }
    }
    if (BrainDumpTab* tab = s_.tab ? s_.tab() : nullptr)
        for (const std::string& id : ids) tab->toggle_selected(id, false);
    show_undo(snap);
}

void CaptureActionsController::card_double_click(const std::string& id) {
    BrainDumpTab* tab = s_.tab ? s_.tab() : nullptr;
    if (tab && tab->select_mode()) return;
    edit_item(id);
}

void CaptureActionsController::bulk_act(const QString& action) {
    BrainDumpTab* tab = s_.tab ? s_.tab() : nullptr;
    if (!tab || !s_.store) return;
    if (action == QLatin1String("all")) {
        tab->select_all_visible();
        return;
    }
    const bool done = action == QLatin1String("done");
    const bool archive = action == QLatin1String("archive");
    const bool remove = action == QLatin1String("delete");
    if (!done && !archive && !remove) return;
    // The selection, not what the filters show: ticked captures hidden by a
    // search are still meant.
    const std::vector<std::string> ids(tab->selected().begin(), tab->selected().end());
    if (ids.empty()) return;
    std::vector<BrainDumpItem> snap;
    if (remove) snap = snapshot(ids);
    {
        // One repaint at the end, not one per capture.
        const BrainDumpTab::RefreshHold hold(*tab);
        for (const std::string& id : ids) {
            try {
                if (done) s_.store->mark_done(id);
                else if (archive) s_.store->archive(id);
                else s_.store->remove(id);
            } catch (const std::exception& e) {
                log::warningf("brain dump: bulk %s of %s failed (%s)", action.toStdString(), id,
                              std::string(typeid(e).name()));
            }
        }
    }
    for (const std::string& id : ids) tab->toggle_selected(id, false);
    if (remove) show_undo(snap);
    log::infof("brain dump: bulk %s of %d captures", action.toStdString(), static_cast<int>(ids.size()));
    // Leaving edit mode repaints the list.
    tab->set_select_mode(false);
}

std::vector<BrainDumpItem> CaptureActionsController::snapshot(const std::vector<std::string>& ids) const {
    std::vector<BrainDumpItem> out;
    if (!s_.store) return out;
    const std::set<std::string> wanted(ids.begin(), ids.end());
    for (BrainDumpItem& c : s_.store->all(std::nullopt))
        if (wanted.count(c.id)) out.push_back(std::move(c));
    return out;
}

void CaptureActionsController::show_undo(const std::vector<BrainDumpItem>& snap) {
    if (snap.empty()) return;
    const QPointer<CaptureActionsController> self(this);
    const auto shared = std::make_shared<const std::vector<BrainDumpItem>>(snap);
    best_effort([&] {
        if (!s_.push_undo) return;
        s_.push_undo(
            QStringLiteral("deleted %1").arg(captures_count(snap.size())),
            [self, shared] {
                if (self) self->undo_delete(*shared);
            },
            [self, shared] {
                if (self) self->redo_delete(*shared);
            });
    });
    best_effort([&] {
        if (!s_.window) return;
        surfaces::ToastOptions o;
        o.action_label = QStringLiteral("Undo");
        o.action_callback = [self, shared] {
            if (self) self->undo_delete(*shared);
        };
        ui_.toast_with(s_.window, QStringLiteral("info"), QStringLiteral("Deleted %1").arg(captures_count(snap.size())),
                       o);
    });
}

std::size_t CaptureActionsController::undo_delete(const std::vector<BrainDumpItem>& snap) {
    if (!s_.store || snap.empty()) return 0;
    const std::size_t n = s_.store->restore(snap);
    best_effort([&] {
        if (s_.window)
            ui_.toast(s_.window, QStringLiteral("success"), QStringLiteral("Restored %1").arg(captures_count(n)));
    });
    return n;
}

void CaptureActionsController::redo_delete(const std::vector<BrainDumpItem>& snap) {
    if (!s_.store) return;
    for (const BrainDumpItem& c : snap) {
        try {
            s_.store->remove(c.id);
        } catch (...) {
            // The rest still go.
        }
    }
}

// ---------------------------------------------------------------- edit

void CaptureActionsController::edit_item(const std::string& id) {
    const std::optional<BrainDumpItem> item = find(id);
    if (!item) return;
    QDialog dlg(s_.window);
    dlg.setObjectName(QStringLiteral("editCaptureDialog"));
    dlg.setWindowTitle(QStringLiteral("Edit capture"));
    dlg.setMinimumWidth(440);
    auto* col = new QVBoxLayout(&dlg);
    auto* text_label = new QLabel(QStringLiteral("Text"), &dlg);
    col->addWidget(text_label);
    auto* text = new QPlainTextEdit(&dlg);
    text->setObjectName(QStringLiteral("editCaptureText"));
    text->setMinimumHeight(110);
    text->setPlainText(str(item->content));
    col->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Category"), &dlg));
    auto* category = new QComboBox(&dlg);
    category->setObjectName(QStringLiteral("editCaptureCategory"));
    for (const auto& c : kCategories) category->addItem(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]));
    const int at = category->findData(str(item->category));
    // A category from elsewhere (an old file, another device) shows as a note.
    category->setCurrentIndex(at >= 0 ? at : category->findData(QStringLiteral("note")));
    row->addWidget(category, 1);
    col->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dlg);
    cancel->setObjectName(QStringLiteral("editCaptureCancel"));
    cancel->setProperty("secondary", true);
    auto* save = new QPushButton(QStringLiteral("Save"), &dlg);
    save->setObjectName(QStringLiteral("editCaptureSave"));
    save->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dlg, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    col->addLayout(buttons);

    const int result = ui_.run_dialog(dlg);
    if (result != QDialog::Accepted) return;
    const QString words = text->toPlainText().trimmed();
    if (words.isEmpty()) return;
    try {
        // The topic stays: it is the naming pass's, not the edit's.
        s_.store->update(id, json::object({{"content", words.toStdString()},
                                           {"category", category->currentData().toString().toStdString()}}));
    } catch (const std::exception& e) {
        log::warningf("brain dump: edit of %s failed (%s)", id, std::string(typeid(e).name()));
    }
}

// ----------------------------------------------------------- promotions

void CaptureActionsController::to_note(const std::string& id) {
    if (!s_.notes || !s_.store) return;
    try {
        const std::optional<BrainDumpItem> item = find(id);
        if (!item) return;
        s_.notes->add({}, item->content);
        s_.store->archive(id);
        best_effort([&] {
            if (s_.refresh_notes) s_.refresh_notes();
        });
    } catch (const std::exception& e) {
        log::warningf("promote to note failed: %s", std::string(typeid(e).name()));
    }
}

void CaptureActionsController::to_mission(const std::string& id) {
    if (!s_.store || !s_.missions) return;
    const std::optional<BrainDumpItem> item = find(id);
    if (!item) return;
    const QString words = str(item->content).trimmed();
    if (words.isEmpty()) return;
    // Today's record keeps its tasks and every other field: writing a bare
    // record would drop today's tasks here and tombstone them everywhere.
    DailyMission day;
    if (std::optional<DailyMission> today = s_.missions->today_mission()) day = std::move(*today);
    else day.date = today_str();
    day.main_goal = words.left(kMissionGoalChars).toStdString();
    day.status = "active";
    s_.missions->set_mission(std::move(day));
    best_effort([&] { s_.store->mark_done(id); });
    best_effort([&] {
        if (s_.window) ui_.toast(s_.window, QStringLiteral("success"), QString::fromUtf8(kMissionUpdated));
    });
}

void CaptureActionsController::set_reminder(const std::string& id) {
    if (!s_.store || !s_.reminders) return;
    const std::optional<BrainDumpItem> item = find(id);
    if (!item) return;
    const QString words = str(item->content).trimmed();
    if (words.isEmpty()) return;
    const double alarm = number_of(item->extra, "alarm_at_ts");
    if (alarm > 0) {
        // A time found earlier: the reminder goes in straight away, and the
        // capture stays as it is (choosing this again adds another).
        try {
            NewReminder r;
            r.content = words.toStdString();
            r.fire_at = alarm;
            r.source = "brain_dump";
            r.appointment_at = number_of(item->extra, "appointment_at_ts");
            r.travel_minutes = whole_of(item->extra, "travel_minutes");
            r.prep_buffer_minutes = whole_of(item->extra, "prep_buffer_minutes");
            s_.reminders->add(r);
            const QString at = QString::fromStdString(format_time_hhmm(alarm));
            best_effort([&] {
                if (s_.window)
                    ui_.toast(s_.window, QStringLiteral("success"),
                              QStringLiteral("Reminder set") +
                                  (at.isEmpty() ? QString() : QStringLiteral(" for ") + at) + QLatin1Char('.'));
            });
        } catch (const std::exception& e) {
            log::warningf("brain dump: reminder from %s failed (%s)", id, std::string(typeid(e).name()));
            best_effort([&] {
                if (s_.window) ui_.toast(s_.window, QStringLiteral("error"), QString::fromUtf8(kReminderFailed));
            });
        }
        return;
    }
    std::shared_ptr<ai::CaptureEngine> engine;
    try {
        if (s_.engine) engine = s_.engine();
    } catch (...) {
        engine.reset();
    }
    surfaces::ToastOptions top;
    top.position = QStringLiteral("top");
    if (!engine) {
        best_effort([&] {
            if (s_.window) ui_.toast_with(s_.window, QStringLiteral("warning"), QString::fromUtf8(kNoAiForTime), top);
        });
        return;
    }
    const QPointer<CaptureActionsController> self(this);
    start_named("bd-remind", [engine, self, id, words, text = words.toStdString(), run_on_main = s_.run_on_main] {
        std::optional<json> answer;
        try {
            answer = engine->detect_reminder_in_text(text);
        } catch (...) {
            answer.reset();
        }
        hop(run_on_main, [self, id, words, answer] {
            if (self) self->on_reminder_answer(id, words, answer);
        });
    });
}

void CaptureActionsController::on_reminder_answer(const std::string& id, const QString& text,
                                                  const std::optional<json>& answer) {
    const double fire_at = answer && answer->is_object() ? number_of(*answer, "fire_at_ts") : 0.0;
    if (!answer || !answer->is_object() || !text_of(*answer, "error_reason").empty() || fire_at <= 0) {
        surfaces::ToastOptions top;
        top.position = QStringLiteral("top");
        best_effort([&] {
            if (s_.window) ui_.toast_with(s_.window, QStringLiteral("warning"), QString::fromUtf8(kNoTimeFound), top);
        });
        return;
    }
    const double appointment = number_of(*answer, "appointment_at_ts");
    const long long travel = whole_of(*answer, "travel_minutes");
    const long long buffer = whole_of(*answer, "prep_buffer_minutes");
    s_.confirm_reminder(text, fire_at, QStringLiteral("brain_dump"), appointment, travel, buffer);
    best_effort([&] {
        json extra = json::object({{"alarm_at_ts", fire_at}});
        if (appointment > 0) {
            extra["appointment_at_ts"] = appointment;
            extra["travel_minutes"] = travel;
            extra["prep_buffer_minutes"] = buffer;
        }
        if (s_.store) s_.store->merge_extra(id, extra);
    });
}

}  // namespace orvane::gui::capture
