// Screenshots on a private X display with openbox, in <build>/screenshots:
// the Local AI section switched off, with a model and a last error, and
// with Advanced open; a collapsible section open and closed; the animated
// tabs with the pointer over a tab that is not the current one.  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "ai/local/model_catalog.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/defaults.h"
#include "fakes/ui_ports.h"
#include "core/settings.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/preferences/settings/local_ai_section.h"
#include "gui/toolkit/surfaces/animated_tabs.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace surf = orvane::gui::surfaces;
namespace shots = orvane::test::shots;
namespace fs = std::filesystem;

// A page in the window's colours holding one widget.
std::unique_ptr<QWidget> page_with(QWidget* content, int w, int h) {
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("shotPage"));
    gui::theme::palettes::set_stylesheet(page.get(),
                                         QStringLiteral("QWidget#shotPage { background: %1; }")
                                             .arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    auto* col = new QVBoxLayout(page.get());
    col->setContentsMargins(24, 24, 24, 24);
    col->addWidget(content);
    col->addStretch(1);
    page->resize(w, h);
    page->move(30, 30);
    return page;
}

void put_model(const ai::local::ModelEntry& e) {
    fs::create_directories(fs::path(e.gguf_path()).parent_path());
    QFile f(QString::fromStdString(e.gguf_path()));
    if (f.open(QIODevice::WriteOnly)) f.write("GGUF");
    if (const auto mm = e.mmproj_path()) {
        QFile m(QString::fromStdString(*mm));
        if (m.open(QIODevice::WriteOnly)) m.write("GGUF");
    }
}

struct LocalShot {
    std::unique_ptr<QWidget> page;
    surf::CollapsibleSection* card = nullptr;
    gs::LocalAiSection* section = nullptr;
};

LocalShot local_ai_page(ConfigManager& config) {
    LocalShot s;
    s.card = new surf::CollapsibleSection(QString::fromLatin1(gs::kSectionTitle), nullptr,
                                          surf::CollapsibleSection::Options{
                                              .expanded = true, .accent = QString::fromLatin1(gui::theme::TEXT_MUTED)});
    gs::LocalAiWindow w;
    w.config = &config;
    w.section = s.card;
    w.run_on_main = [](std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); };
    static orvane::test::FakeUiPorts ui;
    s.section = new gs::LocalAiSection(ui, std::move(w), gs::default_local_ai_seams(ui), s.card);
    s.card->setContentLayout(s.section->_build_local_ai_body());
    s.page = page_with(s.card, 760, 760);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("local-ai-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "local AI")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    {  // Switched off.
        auto s = local_ai_page(config);
        s.page->show();
        shots::settle(500);
        shots::save_window(s.page.get(), QStringLiteral("local-ai-disabled"));
    }
    const auto& catalogue = ai::local::catalog();
    put_model(catalogue.front());
    settings::local_ai_enabled.set(config, true);
    settings::local_model_name.set(config, catalogue.front().id());
    settings::local_ai_last_error.set(config, "failed to load the model: out of memory");
    {  // On, with a model and the last error.
        auto s = local_ai_page(config);
        s.page->show();
        shots::settle(500);
        shots::save_window(s.page.get(), QStringLiteral("local-ai-model-error"));
    }
    settings::local_ai_last_error.set(config, "");
    {  // Advanced open.
        auto s = local_ai_page(config);
        s.page->resize(760, 960);
        s.page->show();
        s.section->advanced->setExpanded(true);
        shots::settle(700);
        shots::save_window(s.page.get(), QStringLiteral("local-ai-advanced"));
    }

    {  // Collapsible sections, open and closed.
        auto* holder = new QWidget;
        auto* col = new QVBoxLayout(holder);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        auto* deck = new surf::CollapsibleSection(QStringLiteral("Spanish & Portuguese verbs"), holder);
        deck->set_detail(QStringLiteral("48 cards \u00b7 6 due"));
        auto* body = new QVBoxLayout;
        body->setContentsMargins(0, 0, 0, 0);
        for (const char* line : {"Irregular preterite forms", "Ser and estar in context", "Subjunctive triggers"}) {
            auto* l = new QLabel(QString::fromUtf8(line));
            l->setProperty("muted", true);
            body->addWidget(l);
        }
        auto* study = new QPushButton(QStringLiteral("Study now"));
        body->addWidget(study, 0, Qt::AlignLeft);
        deck->setContentLayout(body);
        auto* other = new surf::CollapsibleSection(QStringLiteral("CONNECTED SOFTWARE"), holder);
        other->addWidget(new QLabel(QStringLiteral("Nothing connected yet.")));
        col->addWidget(deck);
        col->addWidget(other);
        auto page = page_with(holder, 560, 420);
        page->show();
        shots::settle(400);
        shots::save_window(page.get(), QStringLiteral("collapsible-closed"));
        deck->setExpanded(true);
        shots::settle(600);
        shots::save_window(page.get(), QStringLiteral("collapsible-open"));
    }

    {  // Tabs with the hover chip beside the underline.
        auto* tabs = new surf::AnimatedTabWidget;
        for (const char* name : {"Block && limit", "Schedules", "History"}) {
            auto* p = new QWidget;
            auto* l = new QVBoxLayout(p);
            auto* t = new QLabel(QString::fromUtf8(name).replace(QStringLiteral("&&"), QStringLiteral("&")));
            t->setProperty("h2", true);
            l->addWidget(t);
            l->addStretch(1);
            tabs->addTab(p, QString::fromUtf8(name));
        }
        auto page = page_with(tabs, 560, 320);
        page->show();
        shots::settle(500);
        auto* bar = tabs->hover_bar();
        QTest::mouseMove(bar, bar->tabRect(1).center());
        shots::settle(400);
        if (bar->hovered() != 1) {
            std::printf("the pointer did not hover the second tab\n");
            ++shots::failures();
        }
        shots::save_window(page.get(), QStringLiteral("tabs-hover"));
    }
    fs::remove_all(ai::local::models_root());
    return shots::finish("local AI");
}
