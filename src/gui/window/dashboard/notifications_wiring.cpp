// The window's side of the maker's messages: the inbox it keeps, the
// capsule each new message pops up, the read marks, the bell's count and
// its popover, a message's button, and the polls that bring them.
#include <QPushButton>
#include <exception>
#include <stdexcept>

#include "core/caught.h"
#include "core/log.h"
#include "core/notify_client.h"
#include "core/handover.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/notifications/message_poll.h"
#include "gui/preferences/notifications/notifications_popover.h"
#include "gui/toolkit/surfaces/capsule.h"

namespace orvane::gui::dashboard {

namespace nt = notifications;

std::set<std::string> Dashboard::receive_notifications(const json& notes) {
    nt::Received got = nt::receive(bell_inbox_.messages, notes);
    if (got.fresh.empty()) return got.held;
    if (config_) nt::save_inbox(*config_, bell_inbox_.messages);
    QPointer<Dashboard> self(this);
    for (const json& entry : got.fresh) {
        try {
            surfaces::CapsuleOptions o;
            o.accent = QString::fromLatin1(nt::CAPSULE_ACCENT);
            o.duration_ms = nt::CAPSULE_MS;
            const auto [url, label] = notify::action_from(entry);
            if (!url.empty()) {
                o.action_label = QString::fromStdString(label);
                o.on_action = notification_action(notify::note_id(entry), url);
            } else {
                o.action_label = QString::fromLatin1(notify::DEFAULT_ACTION_LABEL);
                o.on_action = [self] {
                    if (self) self->open_notifications_inbox();
                };
            }
            ui_.capsule(nt::capsule_text(entry), o);
        } catch (...) {
            // A capsule that cannot be shown is skipped; the bell still counts it.
        }
    }
    refresh_notif_bell();
    return got.held;
}

std::function<void()> Dashboard::notification_action(const std::string& id, const std::string& url) {
    QPointer<Dashboard> self(this);
    return [self, id, url] {
        if (!self) return;
        try {
            if (notify::is_feedback_url(url)) {
                const auto [subject, category] = notify::feedback_prefill(url);
                self->show_feedback_dialog(QString::fromStdString(subject), QString::fromStdString(category));
            } else {
                // An address the system cannot open fails quietly.
                self->ui().open_message_link(url);
            }
        } catch (...) {
            log_caught("a message's action");
        }
        if (self) self->mark_notification_read(id);
    };
}

void Dashboard::run_notification_action(const json& note) {
    const auto [url, label] = notify::action_from(note);
    if (url.empty()) return;
    notification_action(notify::note_id(note), url)();
}

void Dashboard::append_notification_inbox(const json& entry) {
    json list = json::array();
    list.push_back(entry);
    nt::Received got = nt::receive(bell_inbox_.messages, list);
    if (got.fresh.empty()) return;
    if (config_) nt::save_inbox(*config_, bell_inbox_.messages);
    refresh_notif_bell();
}

void Dashboard::mark_notification_read(const std::string& id) {
    if (!nt::mark_read(bell_inbox_.messages, id)) return;
    if (config_) nt::save_inbox(*config_, bell_inbox_.messages);
    refresh_notif_bell();
}

void Dashboard::mark_all_notifications_read() {
    if (!nt::mark_all_read(bell_inbox_.messages)) return;
    if (config_) nt::save_inbox(*config_, bell_inbox_.messages);
    refresh_notif_bell();
}

int Dashboard::notif_unread_count() const { return nt::unread_count(bell_inbox_.messages); }

void Dashboard::refresh_notif_bell() {
    QPushButton* bell = header_parts_.notif_btn;
    if (!bell) return;
    const int unread = notif_unread_count();
    const int surveys = open_survey_count();
    bell->setText(nt::bell_text(unread + surveys));
    bell->setToolTip(nt::bell_tooltip(unread, surveys));
}

nt::NotificationsPopover* Dashboard::open_notifications_inbox() {
    if (!isVisible()) show_and_raise();
    if (notif_popover_) notif_popover_->close();
    QPointer<Dashboard> self(this);
    const auto all_read = [self] {
        if (self) self->mark_all_notifications_read();
    };
    auto* pop = new nt::NotificationsPopover(
        bell_inbox_.messages.entries,
        [self](const json& note) {
            if (self) self->run_notification_action(note);
        },
        all_read, all_read, this, bell_inbox_.surveys,
        [self](const json& survey) {
            if (self) self->open_survey(survey);
        });
    pop->setAttribute(Qt::WA_DeleteOnClose);
    notif_popover_ = pop;
    pop->popup_under(header_parts_.notif_btn);
    return pop;
}

nt::NotificationsPopover* Dashboard::notifications_popover() const { return notif_popover_; }

void Dashboard::kick_notifications() {
    nt::MessagePollServices s;
    s.config = config_;
    QPointer<Dashboard> self(this);
    s.run_on_gui = [self](std::function<void()> fn) {
        on_gui_while(self, std::move(fn));
    };
    s.receive = [self](const json& notes) -> std::set<std::string> {
        if (!self) throw std::runtime_error("the window is gone");
        return self->receive_notifications(notes);
    };
    nt::start_message_poll(std::move(s));
}

void Dashboard::start_outreach_polls() {
    if (polls_) return;
    QPointer<Dashboard> self(this);
    polls_ = new nt::OutreachPolls(
        [self] {
            if (self) self->kick_notifications();
        },
        [self] {
            if (self) self->kick_surveys();
        },
        this);
    polls_->arm();
}

}  // namespace orvane::gui::dashboard
