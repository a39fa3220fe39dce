// All features over a real main window (placeholder pages, hooks that
// record) and a configuration in a temporary folder: the search, where each
// Open goes and in which order it closes, the dictation row's chord, the
// modal run from the header's pill, and the start-up tip's rule.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <set>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/later_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/features_directory/features_directory.h"
#include "gui/anywhere/anywhere_flows/features_tip.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/window/sidebar/sidebar_shell.h"

using namespace orvane;
using namespace orvane::gui;
using orvane::gui::dashboard::Dashboard;
using orvane::gui::features_directory::FeaturesDirectory;

namespace {

// The real directory; the phone app card only noted.
struct DirectoryParts : test::BareFrame {
    std::function<void(const QString&)> note;
    void open_features_directory(Dashboard& w) override { features_directory::run_features_directory(w); }
    void open_phone_app(Dashboard&) override { note(QStringLiteral("phone")); }
};

struct DirectoryFrame {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    DirectoryParts parts;
    test::CoworkSet cowork;
    test::ClockPages clock;
    // The program's ports, the modal directory answered by the test.
    orvane::test::AnsweredDialogs ports;
    std::unique_ptr<Dashboard> window;
    QPointer<FeaturesDirectory> directory;
    // What the window's slots were asked, each with whether the directory
    // was still on screen at that moment.
    std::vector<std::pair<QString, bool>> calls;

    DirectoryFrame() {
        const auto note = [this](const QString& what) {
            calls.emplace_back(what, directory && directory->isVisible());
        };
        cowork.opened = [note] { note(QStringLiteral("cowork")); };
        parts.note = note;
        clock.seen = [note](const QString& page) { note(QStringLiteral("clock:") + page); };
        window = std::make_unique<Dashboard>(ports, parts, &config, false,
                                             dashboard::WindowStores{}, orvane::test::placeholder_pages());
        window->attach_coworking(cowork, cowork);
        clock.attach(*window);
        window->resize(1200, 800);
        window->show();
        QObject::connect(window->tabs(), &sidebar::SidebarShell::currentChanged, window.get(), [this, note](int i) {
            note(QStringLiteral("tab:") + window->tabs()->tabText(i));
        });
        QCoreApplication::processEvents();
    }
    FeaturesDirectory& open() {
        directory = new FeaturesDirectory(window.get(), window.get());
        directory->setAttribute(Qt::WA_DeleteOnClose);
        directory->show();
        QCoreApplication::processEvents();
        return *directory;
    }
    const FeaturesDirectory::RowView& row(const QString& name) const {
        for (const auto& r : directory->rows())
            if (r.feature.name == name) return r;
        static const FeaturesDirectory::RowView none;
        ADD_FAILURE() << "no row " << name.toStdString();
        return none;
    }
    std::set<QString> shown_rows() const {
        std::set<QString> out;
        for (const auto& r : directory->rows())
            if (!r.row->isHidden()) out.insert(r.feature.name);
        return out;
    }
    int shown_headers() const {
        int n = 0;
        for (QLabel* h : directory->headers()) n += h->isHidden() ? 0 : 1;
        return n;
    }
};

std::set<QString> directory_names_where(const FeaturesDirectory& d,
                                        const std::function<bool(const FeaturesDirectory::RowView&)>& pick) {
    std::set<QString> out;
    for (const auto& r : d.rows())
        if (pick(r)) out.insert(r.feature.name);
    return out;
}

}  // namespace

TEST(FeaturesDirectory, AnEmptySearchShowsEverything) {
    DirectoryFrame f;
    FeaturesDirectory& d = f.open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("All features"));
    EXPECT_EQ(d.headers().size(), 13u);
    EXPECT_EQ(d.rows().size(), 62u);
    EXPECT_EQ(f.shown_headers(), 13);
    EXPECT_EQ(f.shown_rows().size(), 62u);
    EXPECT_EQ(d.count_label()->text(), QStringLiteral("62 features"));
    EXPECT_EQ(d.headers().front()->text(), QStringLiteral("YOUR DAY"));
    EXPECT_TRUE(d.search()->placeholderText().startsWith(QStringLiteral("Search features")));
    // Rows are plain text whatever they hold.
    for (QLabel* l : d.findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    // Typing then clearing comes back to the whole list.
    d.search()->setText(QStringLiteral("deck"));
    d.search()->clear();
    EXPECT_EQ(f.shown_rows().size(), 62u);
    EXPECT_EQ(d.count_label()->text(), QStringLiteral("62 features"));
}

TEST(FeaturesDirectory, SearchingFindsRowsByNameBlurbDestinationAndExtraWords) {
    DirectoryFrame f;
    FeaturesDirectory& d = f.open();
    const auto agent_rows = directory_names_where(d, [](const auto& r) { return r.feature.destination == "panel:agent"; });
    const auto blocking_rows = directory_names_where(d, [](const auto& r) { return r.category == "Blocking & limits"; });
    ASSERT_EQ(agent_rows.size(), 3u);
    ASSERT_EQ(blocking_rows.size(), 6u);
    struct Case {
        const char* query;
        std::set<QString> want;
    };
    const Case cases[] = {
        {"my goals", {QStringLiteral("About me")}},
        {"  ADVANCED ", agent_rows},
        {"apps & sites", blocking_rows},
        {"zzz nothing here", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        d.search()->setText(QString::fromUtf8(c.query));
        EXPECT_EQ(f.shown_rows(), c.want);
        EXPECT_EQ(d.count_label()->text(), QStringLiteral("%1 feature(s) match").arg(c.want.size()));
    }
    EXPECT_EQ(f.shown_headers(), 0);

    // "deck": the three whose names hold it, any other whose blurb does, and
    // only the headers of categories with a row left.
    d.search()->setText(QStringLiteral("deck"));
    const auto shown = f.shown_rows();
    for (const char* name : {"Build goals & decks", "Import Anki decks", "AI deck generator"})
        EXPECT_TRUE(shown.count(QString::fromUtf8(name))) << name;
    EXPECT_EQ(shown, directory_names_where(d, [](const auto& r) {
                  return r.feature.name.contains("deck", Qt::CaseInsensitive) ||
                         r.feature.blurb.contains("deck", Qt::CaseInsensitive);
              }));
    std::set<QString> header_texts;
    for (QLabel* h : d.headers())
        if (!h->isHidden()) header_texts.insert(h->text());
    EXPECT_EQ(header_texts, (std::set<QString>{"TALK TO ORVANE (COMPANION)", "LEARNING"}));
}

TEST(FeaturesDirectory, OpenGoesWhereTheFeatureLivesInTheRightOrder) {
    struct Case {
        const char* feature;
        // The window's slots in order, "!" before one asked once the
        // directory had closed.
        std::vector<QString> calls;
        // The Settings category it opened, if any.
        const char* category = "";
    };
    const Case cases[] = {
        {"History", {"!tab:Settings"}, "history"},         // closed first, then Settings on History
        {"Connect Claude", {"!tab:Settings"}, "advanced"},
        {"Co-working sessions", {"!cowork"}},
        {"Orvane on your phone", {"!phone"}},
        {"Calendar", {"tab:Calendar"}},                    // switched first, then closed
        {"Block apps", {"tab:Apps && Sites"}},
        {"About me", {"tab:About me"}},
        {"Reminders", {"tab:Clock", "clock:reminders"}},   // where reminders live now
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        DirectoryFrame f;
        f.open();
        QPushButton* open = f.row(QString::fromUtf8(c.feature)).open;
        ASSERT_TRUE(open);
        EXPECT_EQ(open->text(), QStringLiteral("Open  \u2192"));
        QTest::mouseClick(open, Qt::LeftButton);
        std::vector<QString> got;
        for (const auto& [what, visible] : f.calls) got.push_back((visible ? QString() : QStringLiteral("!")) + what);
        EXPECT_EQ(got, c.calls);
        if (*c.category) {
            EXPECT_EQ(f.window->settings_active_category(), QString::fromUtf8(c.category));
        }
        EXPECT_FALSE(f.directory && f.directory->isVisible());
    }
}

TEST(FeaturesDirectory, RowsWithoutADestinationHaveNoOpenButton) {
    DirectoryFrame f;
    FeaturesDirectory& d = f.open();
    std::set<QString> without;
    for (const auto& r : d.rows())
        if (!r.open) without.insert(r.feature.name);
    EXPECT_EQ(without, (std::set<QString>{"Dictate anywhere", "In-field mic"}));
    for (QPushButton* b : d.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
}

TEST(FeaturesDirectory, TheDictationRowNamesTheChordInForce) {
    DirectoryFrame f;
    const QString fallback = shortcuts::pretty_for("dictation_hotkey");
    EXPECT_TRUE(f.open().rows().size() > 0);
    EXPECT_TRUE(f.row(QStringLiteral("Dictate anywhere")).feature.blurb.startsWith(QStringLiteral("Tap ") + fallback));
    f.directory->close();
    f.config.set({"settings", "dictation_hotkey"}, "<ctrl>+<alt>+d");
    f.open();
    const QString blurb = f.row(QStringLiteral("Dictate anywhere")).feature.blurb;
    EXPECT_TRUE(blurb.startsWith(QStringLiteral("Tap Ctrl + Alt + D to talk into ANY app"))) << blurb.toStdString();
    EXPECT_FALSE(blurb.contains(fallback));
}

TEST(FeaturesDirectory, ThePillRunsAFreshDirectoryEachTime) {
    DirectoryFrame f;
    for (int round = 0; round < 2; ++round) {
        QPointer<FeaturesDirectory> seen;
        QString typed_before;
        f.ports.answer = [&](QDialog& dialog) {
            seen = qobject_cast<FeaturesDirectory*>(&dialog);
            if (!seen) return static_cast<int>(QDialog::Rejected);
            typed_before = seen->search()->text();
            seen->search()->setText(QStringLiteral("deck"));
            return static_cast<int>(QDialog::Rejected);
        };
        f.window->open_features_directory();
        EXPECT_EQ(f.ports.titles.size(), round + 1);
        EXPECT_EQ(f.ports.titles.value(round), QStringLiteral("All features"));
        EXPECT_EQ(typed_before, QString()) << "round " << round;  // nothing kept from the last opening
        EXPECT_FALSE(seen);                                        // gone once closed
    }
}

TEST(FeaturesDirectory, WhenTheStartUpTipShows) {
    namespace fd = features_directory;
    struct Case {
        bool setup_finished;
        bool day_page_open;
        bool in_front;
        int looks;
        const char* want;
    };
    const Case cases[] = {
        {false, false, true, 0, fd::TIP_SKIP},  {false, true, false, 3, fd::TIP_SKIP},
        {true, false, false, 0, fd::TIP_WAIT},  {true, false, false, 89, fd::TIP_WAIT},
        {true, false, false, 90, fd::TIP_SKIP}, {true, true, true, 0, fd::TIP_WAIT},
        {true, true, true, 90, fd::TIP_SKIP},   {true, false, true, 0, fd::TIP_SHOW},
        {true, false, true, 120, fd::TIP_SHOW},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(fd::tip_due(c.setup_finished, c.day_page_open, c.in_front, c.looks), c.want)
            << c.setup_finished << c.day_page_open << c.in_front << " looks " << c.looks;
    EXPECT_STREQ(fd::tip_due(true, false, false), fd::TIP_WAIT);  // looks default to none
}
