#include "gui/notes/capture/topic_naming.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "gui/notes/capture/capture_helpers.h"
#include "ai/capture_engine.h"
#include "ai/topic_assigner.h"
#include "core/clock.h"
#include "core/handover.h"
#include "core/log.h"
#include "gui/notes/capture/capture_road.h"

namespace orvane::gui::capture {

TopicNaming::TopicNaming(TopicServices services, QObject* parent) : QObject(parent), s_(std::move(services)) {
    require_hop(s_.run_on_main, "the topic pass");
    // A pass that never asked the quiet rules would name topics in the
    // background while the person asked for quiet.
    if (!s_.background_ai_ok) throw std::invalid_argument("the topic pass needs the quiet rules");
    setObjectName(QStringLiteral("topicNaming"));
}

void TopicNaming::setup() {
    running_ = false;
    last_ = json::object();
    if (s_.store) schedule(BRAIN_DUMP_TOPIC_BOOT_MS);
}

void TopicNaming::schedule(int delay_ms) {
    try {
        if (!timer_) {
            timer_ = new QTimer(this);
            timer_->setSingleShot(true);
            connect(timer_, &QTimer::timeout, this, [this] { run(); });
        }
        timer_->start(delay_ms > 0 ? delay_ms : BRAIN_DUMP_TOPIC_DELAY_MS);
    } catch (const std::exception& e) {
        log::warningf("brain dump topics: not scheduled: %s", std::string(typeid(e).name()));
    }
}

bool TopicNaming::run(bool force, std::function<void(const json&)> on_done) {
    if (!s_.store) return false;
    bool allowed = true;
    if (!force) {
        try {
            allowed = s_.background_ai_ok();
        } catch (...) {
            allowed = true;
        }
    }
    if (!allowed) {
        schedule(BRAIN_DUMP_TOPIC_QUIET_MS);
        if (on_done) on_done(ai::topic_summary(0, 0, {}, ai::kTopicsQuiet));
        return false;
    }
    if (running_) {
        log::infof("brain dump topics: a run is already going");
        return false;
    }
    std::shared_ptr<ai::CaptureEngine> engine;
    try {
        if (s_.engine) engine = s_.engine();
    } catch (...) {
        engine.reset();
    }
    ai::TopicAssigner assigner(s_.store, engine);
    std::vector<BrainDumpItem> items = assigner.pending();
    if (items.empty()) {
        if (on_done) on_done(ai::topic_summary(0, 0, {}, ai::kTopicsNothingToName));
        return false;
    }
    if (!engine) {
        if (on_done) on_done(ai::topic_summary(0, 0, {}, ai::kTopicsNoAiProvider));
        return false;
    }
    running_ = true;
    const QPointer<TopicNaming> self(this);
    auto run_on_main = s_.run_on_main;
    BrainDumpStore* store = s_.store;
    start_named("brain-dump-topics", [self, store, engine, items, on_done, run_on_main] {
        // The worker's own assigner: it only reads the store (for the names
        // in play) and writes nothing.
        const std::optional<json> answer = ai::TopicAssigner(store, engine).ask(items);
        auto back = [self, items, answer, on_done] {
            // A window gone meanwhile: the answer is dropped.
            if (self) self->finish(items, answer, on_done);
        };
        run_on_main(std::move(back));
    });
    return true;
}

void TopicNaming::finish(const std::vector<BrainDumpItem>& items, const std::optional<json>& answer,
                         const std::function<void(const json&)>& on_done) {
    std::pair<int, std::vector<std::string>> applied{0, {}};
    if (answer) {
        try {
            applied = ai::TopicAssigner(s_.store, nullptr).apply(*answer, &items);
        } catch (const std::exception& e) {
            log::warningf("brain dump topics: apply failed: %s", std::string(typeid(e).name()));
            applied = {0, {}};
        }
    }
    running_ = false;
    last_ = ai::topic_summary(static_cast<int>(items.size()), applied.first, applied.second,
                              answer ? std::string() : std::string(ai::kTopicsNoAnswer));
    last_["at"] = orvane::now();
    log::infof("brain dump topics: asked about %d, named %d", static_cast<int>(items.size()), applied.first);
    if (applied.first > 0 && s_.refresh) {
        try {
            s_.refresh();
        } catch (...) {
            // The next repaint shows them.
        }
    }
    if (on_done) on_done(last_);
}

}  // namespace orvane::gui::capture
