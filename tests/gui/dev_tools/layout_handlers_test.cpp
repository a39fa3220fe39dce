// The layout and feedback-ask buttons of the developer section: the pure
// texts they build (the audit's cut at 20, the soft count, the capped
// scroller, the header widths, the seven feedback asks) and the buttons
// against a real main window (the narrow window and back, the Today note,
// the About paragraph read off the live label).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/clipping_audit.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/layout_audits.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/preferences/feedback/feedback_dialog.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/day/today/activity_feed.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace {

AuditFinding finding(const char* kind, int px, bool elides = false) {
    AuditFinding f;
    f.kind = QString::fromLatin1(kind);
    f.axis = QStringLiteral("x");
    f.px = px;
    f.cls = QStringLiteral("QLabel");
    f.ident = QStringLiteral("settings/focus/a very long identity of the widget in its page");
    f.text = QStringLiteral("A label whose words are longer than forty characters in all");
    f.elides = elides;
    return f;
}

TEST(LayoutAudit, TwentyHardFindingsAreListedAndTheRestCounted) {
    std::vector<AuditFinding> found;
    for (int i = 0; i < 25; ++i) found.push_back(finding("overflow", i + 1));
    found.push_back(finding("text_cut", 12, true));  // elides: soft
    found.push_back(finding("text_cut", 9, true));
    AuditFinding minor = finding("overflow", 1);
    minor.minor = true;
    found.push_back(minor);
    AuditFinding secondary = finding("overflow", 3);
    secondary.primary = false;
    found.push_back(secondary);
    const QStringList lines = audit_report(QStringLiteral("Settings"), 793, 700, found).split('\n');
    ASSERT_GE(lines.size(), 26);
    EXPECT_EQ(lines[0], "Settings, window 793 by 700.");
    EXPECT_EQ(lines[2], "25 to fix:");
    EXPECT_EQ(lines[3],
              "  overflow x 1px  QLabel settings/focus/a very long identity of the w  "
              "A label whose words are longer than fort");
    EXPECT_EQ(lines[22],
              "  overflow x 20px  QLabel settings/focus/a very long identity of the w  "
              "A label whose words are longer than fort");
    EXPECT_EQ(lines[23], "  and 5 more");
    EXPECT_EQ(lines.last(), "2 labels elided with an ellipsis and a tooltip, which is the intended behaviour.");
}

TEST(LayoutAudit, ACutWordThatElidesIsNeverAFaultButOneThatDoesNotIs) {
    const QString soft = audit_report(QStringLiteral("Today"), 900, 700, {finding("text_cut", 30, true)});
    EXPECT_TRUE(
        soft.contains("Nothing clipped.  Every widget fits the page it is on and no word is cut without an "
                      "ellipsis."));
    EXPECT_TRUE(soft.endsWith("1 labels elided with an ellipsis and a tooltip, which is the intended behaviour."));
    AuditFinding cut = finding("text_cut", 30, false);
    cut.text.reset();
    const QString hard = audit_report(QStringLiteral("Today"), 900, 700, {cut});
    EXPECT_TRUE(hard.contains("1 to fix:\n  text_cut x 30px  QLabel settings/focus/a very long identity of the w  "));
    EXPECT_FALSE(hard.contains("elided"));
}

TEST(LayoutAudit, AScrollAreaIsCappedByAMaximumOrByEqualBounds) {
    QWidget page;
    auto* col = new QVBoxLayout(&page);
    auto* free = new QScrollArea;
    auto* fixed = new QScrollArea;  // equal bounds, however large
    fixed->setMinimumHeight(5000);
    fixed->setMaximumHeight(5000);
    auto* low = new QScrollArea;
    low->setMaximumHeight(300);
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QWidget;
    row->setMinimumWidth(412);
    rows->addWidget(row);
    free->setWidget(inner);
    for (QScrollArea* a : {free, fixed, low}) col->addWidget(a);
    EXPECT_FALSE(height_capped(free));
    EXPECT_TRUE(height_capped(fixed));
    EXPECT_TRUE(height_capped(low));
    EXPECT_EQ(page_scroll_line(QStringLiteral("History"), &page).toStdString(),
              "History: 3 scroller(s), 2 with a capped height, narrowest width 412 px");
    EXPECT_EQ(page_scroll_line(QStringLiteral("Reminders"), nullptr), "Reminders: not built yet, open the tab first");
}

TEST(LayoutAudit, TheHeaderWidthsNameTheControlThatGaveGroundAtEachStep) {
    EXPECT_EQ(header_widths_report(793, 780, {1010, 930, 850}, {"Search", "Feedback"}, {"Search"}),
              "Window is 793 px wide.\nThe row needs 780 px as it stands.\n\n"
              "every label showing: needs 1010 px\nafter Search collapses: needs 930 px\n"
              "after Feedback collapses: needs 850 px\n\nCollapsed right now: Search");
    EXPECT_TRUE(header_widths_report(1400, 900, {900}, {}, {}).endsWith("Collapsed right now: nothing"));
}

TEST(LayoutAudit, TheGreyScanFindsEachRetiredGreyAndAGradientInAPopupShell) {
    test::TempDir dir;
    const QString root = QString::fromStdString(dir.path());
    auto write = [&](const QString& rel, const QByteArray& text) {
        QDir().mkpath(QFileInfo(root + "/" + rel).absolutePath());
        QFile f(root + "/" + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("a/card.cpp", "sheet(\"background: #14171E; border: #0d1018\");");
    write("b/card.cpp", "// #14171e again");
    write("controls/bubble_popup.cpp", "qlineargradient(x1:0)");
    write("surfaces/panel.h", "/* clean */");
    write("other/glow.cpp", "qradialgradient");  // not a popup shell
    write("x/notes.txt", "#181c24");             // not a source file
    write(".cache/old.cpp", "#1c2029");          // a cache folder
    const GreyScan scan = scan_retired_greys(root);
    EXPECT_EQ(scan.hits.size(), 3);
    EXPECT_EQ(scan.gradients, QStringList{"bubble_popup.cpp"});
    EXPECT_EQ(grey_verdict(scan),
              "3 hand typed grey(s) have crept back:\n    card.cpp  #0d1018\n    card.cpp  #14171e\n\n"
              "A gradient is back in: bubble_popup.cpp");
    EXPECT_EQ(grey_verdict(scan_retired_greys(root + "/missing")), "No hand typed grey anywhere under src/gui.");
    EXPECT_TRUE(surface_report("V").startsWith("Every floating surface is painted from two values:\n    panel   "));
    EXPECT_TRUE(surface_report("V").endsWith(" px\n\nV"));
}

TEST(LayoutAudit, TheFeedbackAsksAreSevenBlocksWithWhatIsMissingSaid) {
    FeedbackAsks a;
    a.onboarding = "Tell me.";
    a.note_hidden = true;
    a.note = "Say when.";
    a.about = "(not built)";
    a.invite = "Tell us.";
    a.placeholder = "Anything.";
    a.thanks_title = "Got it.";
    a.thanks_body = "Read.\n\nSoon.";
    const QString text = feedback_ask_report(a);
    EXPECT_TRUE(
        text.startsWith("Every surface that asks for feedback, and what it says.\n\n"
                        "1. Header button (always there)\n  (not built)\n\n"
                        "2. Last screen of onboarding\n  Tell me.\n\n"
                        "3. Bottom of Today (hidden: yes)\n  Say when.\n  (card not built)\n\n"
                        "4. Settings, About\n  (not built)\n\n"));
    EXPECT_TRUE(text.endsWith("7. After a send\n  Got it.\n  Read.\n\n  Soon.\n"));
    a.header_tooltip = QStringLiteral("<b>Feedback</b><br>Straight to me.");
    a.note_card_built = true;
    a.note_hidden = false;
    const QString built = feedback_ask_report(a);
    EXPECT_TRUE(built.contains("1. Header button (always there)\n  Feedback\n  Straight to me.\n\n"));
    EXPECT_TRUE(built.contains("3. Bottom of Today (hidden: no)\n  Say when.\n\n"));
    EXPECT_EQ(without_tags("<p>Write to <a href=\"x\">me</a>.</p>"), "Write to  me .");
}

TEST(ClippingAudit, ItOpensTheSectionsAndFindsWhatIsCutPastAndSqueezed) {
    QWidget page;
    page.resize(300, 400);
    auto* closed = new QToolButton(&page);
    closed->setObjectName(QStringLiteral("collapsibleHeader"));
    closed->setCheckable(true);
    closed->setGeometry(0, 300, 100, 20);
    EXPECT_EQ(audit_expand_all(&page), 1);
    EXPECT_TRUE(closed->isChecked());

    auto* cut = new QLabel(QStringLiteral("A sentence far too long for forty pixels"), &page);
    cut->setGeometry(0, 0, 40, 20);
    auto* elided = new gui::controls::ElidedLabel(QStringLiteral("Another sentence far too long to fit here"), &page);
    elided->setGeometry(0, 30, 40, 20);
    auto* past = new QWidget(&page);
    past->setGeometry(250, 60, 100, 20);  // 50 px past the right edge
    auto* away = new QWidget(&page);
    away->setGeometry(298, 900, 4, 4);  // 3 px past, and below the page's bottom
    auto* fits = new QLabel(QStringLiteral("ok"), &page);
    fits->setGeometry(0, 90, 200, 20);
    // Content wider than its view: out of reach only where the area never scrolls sideways.
    for (const auto policy : {Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff}) {
        auto* area = new QScrollArea(&page);
        area->setHorizontalScrollBarPolicy(policy);
        area->setGeometry(0, 120 + 60 * (policy == Qt::ScrollBarAlwaysOff), 200, 50);
        auto* content = new QFrame;
        content->setMinimumSize(500, 20);
        area->setWidget(content);
    }
    const std::vector<AuditFinding> found = audit_view(&page);
    auto of = [&](const QString& kind, const QString& cls) {
        std::vector<AuditFinding> out;
        for (const auto& f : found)
            if (f.kind == kind && f.cls == cls) out.push_back(f);
        return out;
    };
    const auto cuts = of("text_cut", "QLabel");
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_GT(cuts[0].px, 100);
    EXPECT_FALSE(cuts[0].elides);
    EXPECT_EQ(cuts[0].text, "A sentence far too long for forty pixels");
    const auto soft = of("text_cut", "orvane::gui::controls::ElidedLabel");
    ASSERT_EQ(soft.size(), 1u);
    EXPECT_TRUE(soft[0].elides);
    const auto over = of("overflow", "QWidget");
    ASSERT_EQ(over.size(), 2u);
    EXPECT_EQ(over[0].px, 50);
    EXPECT_TRUE(over[0].primary);
    EXPECT_FALSE(over[1].primary);
    const auto out_of_reach = of("overflow", "QFrame");
    ASSERT_EQ(out_of_reach.size(), 1u);
    EXPECT_GT(out_of_reach[0].px, 250);
    const QString text = audit_report("Test", 300, 400, found);
    EXPECT_TRUE(text.contains("3 to fix:")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("1 labels elided with an ellipsis and a tooltip, which is the intended behaviour."));
}

struct LayoutRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    test::FakeUiPorts ui;
    test::DevResults results{ui};
    std::unique_ptr<gui::dashboard::Dashboard> window =
        std::make_unique<gui::dashboard::Dashboard>(ui, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    DevTools* dev = new DevTools(*window);
};

TEST_F(LayoutRows, TheNarrowWindowAndBackRestoresSizeAndMinimumWidth) {
    window->setMinimumWidth(900);
    window->resize(1300, 600);
    ASSERT_TRUE(dev->run_handler("_dev_narrow_window"));
    EXPECT_EQ(window->width(), 793);
    EXPECT_EQ(window->height(), 700);  // under 700 high is made 700
    EXPECT_EQ(window->minimumWidth(), 0);
    EXPECT_EQ(results.last().title, "Narrow window");
    EXPECT_TRUE(results.last().message.startsWith("793 pixels wide."));

    ASSERT_TRUE(dev->run_handler("_dev_narrow_window"));
    EXPECT_EQ(window->width(), 1300);
    EXPECT_EQ(window->height(), 600);
    EXPECT_EQ(window->minimumWidth(), 900);
    EXPECT_EQ(results.last().title, "Window restored");
    EXPECT_EQ(results.last().message, "Back to 1300 by 600.");

    // A third press narrows again, from where the window is now.
    window->resize(1100, 800);
    ASSERT_TRUE(dev->run_handler("_dev_narrow_window"));
    EXPECT_EQ(window->width(), 793);
    EXPECT_EQ(window->height(), 800);
}

TEST_F(LayoutRows, TheFeedbackNoteButtonSaysWhenNothingChanged) {
    ASSERT_TRUE(dev->run_handler("_dev_feedback_note_back"));
    EXPECT_EQ(results.last().message,
              "It was never hidden, so nothing changed.  It is at the bottom of Today, under the privacy card.");
    EXPECT_FALSE(gui::today::feedback_note_hidden(&config));
    gui::today::store_feedback_note_hidden(&config, true);
    ASSERT_TRUE(dev->run_handler("_dev_feedback_note_back"));
    EXPECT_EQ(results.last().title, "Feedback note on Today");
    EXPECT_EQ(results.last().message,
              "It was hidden; it is back now.  Look at the bottom of Today, under the privacy card.");
    EXPECT_FALSE(gui::today::feedback_note_hidden(&config));
}

TEST_F(LayoutRows, TheFeedbackAsksReadTheAboutParagraphOffTheLiveLabel) {
    const QString about = QStringLiteral("aboutFeedbackAsk");
    QLabel* live = window->findChild<QLabel*>(about);
    if (!live) {
        ASSERT_TRUE(dev->run_handler("_dev_feedback_ask_report"));
        EXPECT_TRUE(results.last().message.contains("4. Settings, About\n  (not built)\n"))
            << results.last().message.toStdString();
        live = new QLabel(window.get());
        live->setObjectName(about);
    }
    live->setText(QStringLiteral("<p>Write to <b>me</b> any time.</p>"));
    ASSERT_TRUE(dev->run_handler("_dev_feedback_ask_report"));
    EXPECT_EQ(results.last().title, "Where I ask for feedback");
    EXPECT_TRUE(results.last().message.contains("4. Settings, About\n  Write to  me  any time.\n"))
        << results.last().message.toStdString();
    EXPECT_TRUE(results.last().message.contains(QString::fromUtf8(gui::feedback::THANKS_TITLE)));
}

TEST_F(LayoutRows, ThePageAndHeaderReadoutsAnswerOnABareWindow) {
    ASSERT_TRUE(dev->run_handler("_dev_page_scroll_report"));
    EXPECT_EQ(results.last().title, "Are the long lists one scroll");
    EXPECT_TRUE(results.last().message.startsWith("Brain Dump: "));
    EXPECT_TRUE(results.last().message.contains("\nHistory: "));
    ASSERT_TRUE(dev->run_handler("_dev_header_thresholds"));
    EXPECT_EQ(results.last().title, "Header widths");
    ASSERT_TRUE(dev->run_handler("_dev_surface_report"));
    EXPECT_EQ(results.last().title, "What every surface is painted from");
    ASSERT_TRUE(dev->run_handler("_dev_audit_this_page"));
    EXPECT_EQ(results.last().title, "Narrow window audit");
    const QString label = window->tabs()->tabText(window->tabs()->currentIndex());
    EXPECT_TRUE(results.last().message.startsWith(label + ", window ")) << results.last().message.toStdString();
}

}  // namespace
