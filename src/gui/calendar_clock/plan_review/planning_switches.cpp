#include <QCheckBox>
#include <QVBoxLayout>

#include "core/caught.h"
#include "core/log.h"
#include "gui/calendar_clock/calendar_view/calendar_look.h"
#include "gui/calendar_clock/plan_review/plan_review.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "planning/planning_clients.h"
#include "planning/planning_service.h"

namespace orvane::gui::plan_review {

QWidget* planning_switches(std::shared_ptr<planning::PlanningClients> registry, const planning::ConnectedApp& client,
                           std::function<void(const QString&)> say, QWidget* parent) {
    const QString name = QString::fromStdString(planning::PlanningService::short_name(client.client));
    const std::string id = client.client.id;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("clientPlanning"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(4);

    auto* grant = new QCheckBox(QStringLiteral("Let %1 plan my days").arg(name), box);
    grant->setObjectName(QStringLiteral("planGrant"));
    grant->setChecked(client.client.can_plan);
    col->addWidget(grant);
    col->addWidget(new calendar_view::Wrap(
        in_system_words(QStringLiteral("%1 can read your planning brief (your hours, goals and how the last 14 days "
                                       "went) and your days, and send plans. It is handed only to %1, on this PC, "
                                       "and %1 may send what it reads to its maker to answer you.")
                            .arg(name)),
        12, calendar_view::MUTED, 400, box));
    auto* no_ask = new QCheckBox(QStringLiteral("Let %1 change my plans without asking").arg(name), box);
    no_ask->setObjectName(QStringLiteral("planWithoutAsking"));
    no_ask->setChecked(client.client.can_plan && client.client.plans_without_asking);
    no_ask->setEnabled(client.client.can_plan);
    col->addWidget(no_ask);
    col->addWidget(new calendar_view::Wrap(
        QStringLiteral("Off, a plan from %1 waits on the Calendar until you confirm it. On, it goes straight onto "
                       "your days and Orvane tells you, with an Undo. Either way it only touches missions, tasks, "
                       "reminders, alarms, time blocks and steps toward your goals, never your settings or blocking.")
            .arg(name),
        12, calendar_view::MUTED, 400, box));

    auto tell = [say](const QString& text) {
        if (!say) return;
        try {
            say(text);
        } catch (const std::exception&) {
        }
    };
    QObject::connect(grant, &QCheckBox::toggled, box, [registry, id, name, grant, no_ask, tell](bool on) {
        try {
            if (!registry) throw std::runtime_error("no registry");
            registry->set_planning(id, on);
        } catch (const std::exception&) {
            log::warningf("could not change a client's planning: %s", caught_kind());
            return;
        }
        no_ask->setEnabled(on);
        if (!on) {
            // The registry switched it off with the grant; the box follows
            // without running its own action.
            const QSignalBlocker quiet(no_ask);
            no_ask->setChecked(false);
        }
        tell(on ? QStringLiteral("%1 can plan your days now. Each plan waits for your yes.").arg(name)
                : QStringLiteral("%1 can no longer plan your days.").arg(name));
        (void)grant;
    });
    QObject::connect(no_ask, &QCheckBox::toggled, box, [registry, id, name, tell](bool on) {
        try {
            if (!registry) throw std::runtime_error("no registry");
            registry->set_plans_without_asking(id, on);
        } catch (const std::exception&) {
            log::warningf("could not change a client's planning setting: %s", caught_kind());
            return;
        }
        tell(on ? QStringLiteral("%1's plans now go straight onto your days, with an Undo.").arg(name)
                : QStringLiteral("%1's plans wait for your yes again.").arg(name));
    });
    return box;
}

}  // namespace orvane::gui::plan_review
