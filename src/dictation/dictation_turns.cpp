#include "dictation/dictation_turns.h"

#include <QMetaObject>

namespace orvane::dictation {

bool still_finishing(const QThread* worker) {
    if (!worker) return false;
    try {
        return worker->isRunning();
    } catch (...) {
        return false;
    }
}

bool in_flight(const DictationTurns& state) { return still_finishing(state.worker.get()) || state.polish != nullptr; }

std::shared_ptr<QThread> abandon(DictationTurns& state) {
    std::vector<std::shared_ptr<QThread>> parked;
    for (auto& t : state.abandoned)
        if (still_finishing(t.get())) parked.push_back(std::move(t));
    std::shared_ptr<QThread> worker = std::move(state.worker);
    state.worker.reset();
    if (worker) {
        // Any worker with a `cancel` slot; one without is simply let go of.
        QMetaObject::invokeMethod(worker.get(), "cancel", Qt::DirectConnection);
        if (still_finishing(worker.get())) parked.push_back(worker);
    }
    if (state.polish) {
        std::shared_ptr<QThread> polish = std::move(state.polish);
        state.polish.reset();
        if (still_finishing(polish.get())) parked.push_back(std::move(polish));
    }
    state.abandoned = std::move(parked);
    return worker;
}

}  // namespace orvane::dictation
