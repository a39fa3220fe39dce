#include "gui/flashcards/learning/learning_page.h"

#include <QLabel>
#include <QPointer>
#include <exception>
#include <string>
#include <typeinfo>

#include "ai/ai_engine.h"
#include "ai/capture_engine.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "gui/window_api/page_host.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/flashcards/learning/deck_import.h"
#include "gui/flashcards/learning/learning_tab.h"
#include "gui/flashcards/learning/learning_wiring.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::learning {

using dashboard::PageHost;
using dashboard::HostPtr;

QWidget* make_learning_tab(PageHost& window) {
    const HostPtr win(&window);
    try {
        AmbientLearning* ambient = install_ambient_learning(window);
        const QPointer<AmbientLearning> amb(ambient);
        LearningTabServices s;
        s.store = window.stores().learning_store;
        s.config = window.config();
        s.make_settings_card = [amb](QWidget* parent) -> AmbientSettingsCard* {
            return amb ? amb->make_ambient_settings_card(parent) : nullptr;
        };
        s.autosave = ambient->sources().autosave;
        s.open_review = [amb] {
            if (amb) amb->open_learning_review();
        };
        s.import_deck = [win] {
            if (win) import_anki_deck(*win);
        };
        // The monitor's engine, asked afresh each time: no monitor or no
        // engine is no AI.
        s.engine = [win]() -> std::shared_ptr<ai::CaptureEngine> {
            if (!win || !win->monitor()) return nullptr;
            return ai::capture_engine_of(std::dynamic_pointer_cast<ai::AIEngine>(win->monitor()->ai_ptr()));
        };
        auto* tab = new LearningTab(window.ui(), std::move(s));
        const QPointer<LearningTab> t(tab);
        const auto repaint = [t] {
            if (t) t->refresh_learning();
        };
        ambient->refresh_learning = repaint;
        wiring::note("AmbientLearning", *ambient);
        set_refresh_learning(window, repaint);
        return tab;
    } catch (const std::exception& e) {
        log::warningf("Learning tab build failed: %s", std::string(typeid(e).name()));
        auto* label = new QLabel(QStringLiteral("Learning couldn't load. Restart Orvane to retry."));
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
}

LearningTab* learning_tab_of(PageHost& window) { return window.widget().findChild<LearningTab*>(); }

}  // namespace orvane::gui::learning
