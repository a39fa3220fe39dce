// The microphone button while a recording runs: resting, then glowing at a
// quiet and a loud level, on a private X display with openbox, written to
// <build>/screenshots/.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "dictation/speech_worker.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/speech/mic_pulser.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace theme = orvane::gui::theme;
namespace speech = orvane::gui::speech;

namespace {

const QString kMicButtonStyle = QStringLiteral(
    "QPushButton#micButton { background: #222A36; border: 1px solid #2E3847; border-radius: 22px; }");

// A capture field with its round microphone button, as the Brain Dump lays it out.
struct MicRow {
    QWidget panel;
    QPushButton* button = nullptr;
    MicRow() {
        panel.setObjectName(QStringLiteral("micPanel"));
        theme::palettes::set_stylesheet(&panel, QStringLiteral("QWidget#micPanel { background: %1; }")
                                                    .arg(QString::fromLatin1(theme::BG_SURFACE)));
        auto* row = new QHBoxLayout(&panel);
        row->setContentsMargins(28, 28, 28, 28);
        row->setSpacing(16);
        auto* words = new QVBoxLayout;
        words->addWidget(new QLabel(QStringLiteral("Brain dump")));
        auto* hint = new QLabel(QStringLiteral("Say what is on your mind."));
        hint->setProperty("muted", true);
        words->addWidget(hint);
        row->addLayout(words, 1);
        button = new QPushButton;
        button->setObjectName(QStringLiteral("micButton"));
        button->setFixedSize(44, 44);
        button->setIcon(speech::icon_mic(QStringLiteral("#8A94A6")));
        button->setIconSize(QSize(20, 20));
        theme::palettes::set_stylesheet(button, kMicButtonStyle);
        row->addWidget(button);
        panel.resize(420, 110);
        panel.show();
    }
};

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("mic-pulser-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x800x24", "mic pulser")) return 77;
    QApplication app(argc, argv);
    theme::typography::load_app_fonts();
    app.setFont(theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    theme::palettes::apply(&config);
    theme::stylesheets::compose_app_stylesheet(&config);

    {
        MicRow rest;
        settle(300);
        save_widget(&rest.panel, QStringLiteral("mic-pulser-resting"));
    }
    // A worker that is never started: the pulser only needs its signals.
    for (const auto& [level, name] : {std::pair{0.0, "mic-pulser-breathing"}, std::pair{0.9, "mic-pulser-loud"}}) {
        MicRow row;
        dictation::SpeechWorker worker;
        auto* pulser = new speech::MicPulser(row.button, &worker, speech::icon_mic(QStringLiteral("#8A94A6")));
        for (int i = 0; i < 6; ++i) emit worker.level_update(level);
        settle(80 * 6);
        save_widget(&row.panel, QString::fromLatin1(name));
        pulser->stop();
    }
    return finish("mic pulser");
}
