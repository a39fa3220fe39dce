// The developer buttons of the browser's reports: the judgment of the site
// in front with the sentence a browser nudge would carry, whether this
// moment would buy a screenshot (gate by gate, never marking the hourly
// throttle), how fresh the reports are, which browsers are connected and
// what each is for, the extension offer's ledger with its reset and the
// store address override, the diagnostics dump, and a browser made to look
// out of date.  All on the GUI thread; only the reset, the store address
// and the version pretence change anything.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "gui/developer/dev_probes/detail_box.h"
#include "gui/developer/dev_probes/dev_outlets.h"

namespace orvane {
struct BrowserServices;
class ConfigManager;
class ProfileStore;
}  // namespace orvane

namespace orvane::agent {
class LocalClientRegistry;
class DeclaredActivityStore;
class PairingDesk;
}  // namespace orvane::agent

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dev_probes {

inline constexpr char TRIGGER_SAMPLE[] = "a video about restoring an old lathe";
inline constexpr char DEV_STALE_VERSION[] = "0.4.0";

struct BrowserSources {
    ConfigManager* config = nullptr;
    // Today's mission (null when there is none or it cannot be read).
    std::function<json()> mission;
    ProfileStore* profiles = nullptr;
    std::function<agent::DeclaredActivityStore*()> declared_activity;
    std::function<std::shared_ptr<agent::LocalClientRegistry>()> registry;
    std::function<std::shared_ptr<agent::PairingDesk>()> desk;
    // Whether a browser is connected, as the offer asks it (none: no browser
    // is known); they outlive the probes.
    const BrowserServices* browsers = nullptr;
    // What a look would cost: the lines under "what a look would cost right
    // now" (none: this session has no monitor AI engine).
    std::function<QStringList()> vision_cost;
    // Queues a browser nudge; the id ("" when nothing was queued) and the
    // queue's hold sentence.  None: no queue in this session.
    std::function<std::pair<std::string, QString>(const std::string& sentence)> queue_sentence;
    std::function<void()> refresh_local_clients;
    std::function<void()> refresh_extension_get;
    // The application object's offer preview; the Settings diagnostics.
    std::function<void()> preview_extension_offer;
    std::function<void()> open_browser_diagnostics;

    template <class Census>
    void describe(Census& c) const {
        c.required("mission", mission);
        c.required("declared_activity", declared_activity);
        c.required("registry", registry);
        c.required("desk", desk);
        c.required("vision_cost", vision_cost);
        c.required("queue_sentence", queue_sentence);
        c.required("refresh_local_clients", refresh_local_clients);
        c.required("refresh_extension_get", refresh_extension_get);
        c.required("preview_extension_offer", preview_extension_offer);
        c.required("open_browser_diagnostics", open_browser_diagnostics);
    }
};

class BrowserProbes : public QObject {
    Q_OBJECT
public:
    // Its questions and the diagnostics' copy go through `ui`, which
    // outlives the probes.
    BrowserProbes(controls::UiPorts& ui, BrowserSources sources, DevOutlets outlets, BoxRunner box,
                  QObject* parent = nullptr);

    void show_browser_focus();
    void show_vision_trigger();
    void browser_report_freshness();
    void show_browser_clients();
    void show_browser_characters();
    void preview_extension_offer();
    void extension_offer_state();
    void reset_extension_offer();
    void set_store_url();
    void open_browser_diagnostics();
    void copy_browser_diagnostics();
    void fake_stale_extension();

private:
    std::map<std::string, std::string> characters() const;
    std::shared_ptr<agent::LocalClientRegistry> registry(QString* error) const;
    agent::DeclaredActivityStore* store() const;
    json mission() const;
    bool box(const DetailBox& b) const;
    void warn(const QString& title, const QString& text) const;

    controls::UiPorts& ui_;
    BrowserSources s_;
    DevOutlets out_;
    BoxRunner box_;
};

}  // namespace orvane::gui::dev_probes
