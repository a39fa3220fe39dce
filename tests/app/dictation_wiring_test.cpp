#include "dictation_wiring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <vector>

#include "dictation/cloud_fallback.h"
#include "dictation/speech_engine.h"
#include "gui/surfaces/capsule.h"

namespace orvane::app {
namespace {

std::vector<gui::surfaces::DesktopCapsule*> fallback_capsules() {
    std::vector<gui::surfaces::DesktopCapsule*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<gui::surfaces::DesktopCapsule*>(w); c && !c->is_copy() && !c->closing())
            out.push_back(c);
    return out;
}

TEST(DictationNotices, ThreeCloudFailuresInARowShowOneCapsule) {
    dictation::set_speech_engine(nullptr);
    dictation::reset_cloud_fallback_state();
    install_dictation_notices();
    for (int i = 0; i < 3; ++i) {
        const auto outcome = dictation::note_cloud_transcribe_failed("network", 0, "connection refused", nullptr);
        EXPECT_EQ(outcome.delivered, i == 0) << i;
    }
    QElapsedTimer t;
    t.start();
    while (fallback_capsules().empty() && t.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    const auto shown = fallback_capsules();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->text_label()->text(),
              QString::fromStdString(dictation::cloud_fallback_message("offline")));
    EXPECT_EQ(shown[0]->duration_ms(), 9000);
    EXPECT_EQ(dictation::cloud_fallback_state().notices_shown, 1);
    for (auto* c : shown) c->dismiss();
    remove_dictation_notices();
    // Nothing installed: the notice cannot go up, and no cooldown starts.
    dictation::reset_cloud_fallback_state();
    EXPECT_FALSE(dictation::note_cloud_transcribe_failed("network", 0, "refused", nullptr).delivered);
    EXPECT_EQ(dictation::cloud_fallback_state().last_notice_at, 0.0);
    dictation::reset_cloud_fallback_state();
}

}  // namespace
}  // namespace orvane::app
