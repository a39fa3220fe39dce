#include "gui/developer/dev_tools/intervention_previews.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/json.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/window/dashboard/developer_section.h"

namespace orvane::gui::dev_tools {

namespace {

// A child of the handlers, so the developer section lets go of the previews
// with them.
class InterventionPreviews final : public QObject, public dashboard::NudgePreviews {
public:
    explicit InterventionPreviews(interventions::Interventions& handlers) : QObject(&handlers), handlers_(handlers) {}
    void preview_triggered_nudge(const QString& message) override { handlers_.on_triggered_nudge(message); }
    void preview_enforce_countdown(const QString& app, const QString& process, const QString& message) override {
        handlers_.preview_enforce_countdown(app, process, message);
    }

private:
    interventions::Interventions& handlers_;
};

}  // namespace

void attach_intervention_previews(DeveloperTools& developer, interventions::Interventions& handlers) {
    auto* previews = new InterventionPreviews(handlers);
    developer.attach_nudge_previews(*previews, *previews);
    developer.add_action("_preview_welcome_back",
                         [iv = QPointer<interventions::Interventions>(&handlers)](dashboard::Dashboard&) {
                             if (iv)
                                 iv->on_welcome_back(json{{"prev_app", "code.exe"},
                                                          {"idle_minutes", 23},
                                                          {"main_goal", "Launch the landing page"},
                                                          {"next_task", "Write the intro section"}});
                         });
    //     The browser extension's offer draws the same capsule past its gate,
    //     without spending the one real offer.
    developer.add_action("_preview_extension_offer",
                         [iv = QPointer<interventions::Interventions>(&handlers)](dashboard::Dashboard&) {
                             if (iv) iv->on_browser_extension_offer(true);
                         });
}

}  // namespace orvane::gui::dev_tools
