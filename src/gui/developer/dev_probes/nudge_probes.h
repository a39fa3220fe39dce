// The developer buttons of browser nudges: nudges put in the queue the
// extension collects from (the ordinary one, one for the page, one for the
// return to the browser, one that runs out of time, one drawn the way the
// person chose), collecting one over the real bridge and acknowledging it
// both ways on a worker thread, the whole queue with its clearing, one sent
// through the companion's own change, and which browser gets the next one.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/developer/dev_probes/agent_probes.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {
class BrowserNudgeStore;
struct LocalClient;
}  // namespace orvane::agent

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dev_probes {

inline constexpr char DEV_NUDGE_DEFAULT[] =
    "You said the writing was the one thing today, and this is the third time I have seen this tab.";
inline constexpr int DEV_STALE_NUDGE_SECONDS = 90;

// "Nothing is holding it: ..." or "Held back, because <words>. ...".
QString hold_sentence(const std::string& holding);
// The words of a presentation ("escalate", "centre", "corner"; others bare).
QString present_words(const std::string& present);

struct NudgeSources {
    ConfigManager* config = nullptr;
    std::function<agent::BrowserNudgeStore*()> queue;
    std::function<agent::DeclaredActivityStore*()> declared_activity;
    std::function<std::shared_ptr<agent::LocalClientRegistry>()> registry;
    std::function<int()> port;
    // The monitor's routing snapshot (null: none).
    std::function<json()> routing;
    // The companion's change dispatcher (its questions, toasts, limits and
    // the queue's gates all apply).  Where the nudge went is read off the
    // queue afterwards: the nudge that was not there before.
    std::function<void(const json& changes)> apply_changes;
    // Every loopback call (the program's: program_bridge_call).
    BridgeCaller bridge;

    template <class Census>
    void describe(Census& c) const {
        c.required("queue", queue);
        c.required("declared_activity", declared_activity);
        c.required("registry", registry);
        c.required("port", port);
        c.required("routing", routing);
        c.required("apply_changes", apply_changes);
        c.required("bridge", bridge);
    }
};

class NudgeProbes : public QObject {
    Q_OBJECT
public:
    // Which browser and what words are asked through `ui`, which outlives
    // the probes.
    NudgeProbes(controls::UiPorts& ui, NudgeSources sources, DevOutlets outlets, BoxRunner box,
                QObject* parent = nullptr);

    enum class Variant { Test, Page, Return, Stale };
    void queue_nudge(Variant v);
    void queue_presented_nudge();
    void collect_browser_nudge();
    void show_browser_nudges();
    void send_browser_message();
    void show_browser_routing();

    bool wait_for_workers(int ms = 15000);

private:
    agent::BrowserNudgeStore* queue() const;
    std::vector<agent::LocalClient> browser_clients() const;
    // (source, words), or nothing when the person backed out or said nothing.
    std::optional<std::pair<std::string, std::string>> ask_browser_and_words(const QString& title,
                                                                             const QString& words);
    std::optional<QString> ask_text(const QString& title, const QString& label, const QString& value) const;
    bool box(const DetailBox& b) const;
    void no_queue() const;

    controls::UiPorts& ui_;
    NudgeSources s_;
    DevOutlets out_;
    BoxRunner box_;
    int running_ = 0;
};

}  // namespace orvane::gui::dev_probes
