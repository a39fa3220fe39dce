// The sidebar rail and the page stack beside it, offscreen: sections and
// drawn order, help markers and BETA pills, the two resting looks and the
// fold control, the slide's frames, the page swap and its fade, folding by
// width, and the slide cover.
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "gui/window/sidebar/help_dot.h"
#include "gui/window/sidebar/later_page.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/badges.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"

using namespace orvane::gui::sidebar;

namespace {

const QStringList kPages = {"Today", "Calendar", "About me", "Apps && Sites", "Companion", "Brain Dump",
                            "Notes", "Learning", "Clock",    "Settings",      "Account"};

QIcon any_icon() { return orvane::gui::theme::icons::icon_overview("#ACB4C2"); }

void add_pages(SidebarNav& nav) {
    for (const auto& label : kPages) nav.add_entry(label, any_icon(), nullptr);
}

// The body's widgets in drawing order.
std::vector<QWidget*> drawn(SidebarNav& nav) {
    std::vector<QWidget*> out;
    auto* col = nav.body()->layout();
    for (int i = 0; i < col->count(); ++i)
        if (QWidget* w = col->itemAt(i)->widget()) out.push_back(w);
    return out;
}

double opacity_of(QWidget* w) {
    auto* fx = qobject_cast<QGraphicsOpacityEffect*>(w ? w->graphicsEffect() : nullptr);
    return fx ? fx->opacity() : -1;
}

// A shell of the eleven pages in a window of the given width.
struct Shelled {
    QWidget window;
    SidebarShell* shell;
    std::vector<QLabel*> pages;
    explicit Shelled(int width = 1280) {
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        shell = new SidebarShell(&window);
        col->addWidget(shell);
        for (const auto& label : kPages) {
            auto* page = new QLabel(label);
            pages.push_back(page);
            shell->addTab(page, any_icon(), label);
        }
        window.resize(width, 700);
    }
    SidebarNav* nav() const { return shell->tabBar(); }
};

// Ends the running slide as the animation's natural end would.
void finish_slide(SidebarNav* nav) {
    if (auto* a = nav->slide_animation()) a->setCurrentTime(a->duration());
}

struct SidebarReduceMotion {
    explicit SidebarReduceMotion(bool on) : was(orvane::gui::theme::motion::reduce_motion_enabled()) {
        orvane::gui::theme::motion::set_reduce_motion(on);
    }
    ~SidebarReduceMotion() { orvane::gui::theme::motion::set_reduce_motion(was); }
    bool was;
};

}  // namespace

TEST(SidebarRail, ElevenPagesDrawInSectionsAndKeepTheirIndices) {
    SidebarNav nav;
    add_pages(nav);
    QStringList names;
    for (auto* l : nav.section_labels()) names << l->text();
    EXPECT_EQ(names, (QStringList{"MAIN", "WORKSPACE", "YOU"}));  // INSIGHTS has no entry

    // Drawing order: the head (MAIN and the fold control), MAIN's six, a rule
    // and WORKSPACE, its three, a rule and YOU, its two.
    std::vector<int> order;
    for (QWidget* w : drawn(nav))
        for (int i = 0; i < nav.entry_count(); ++i)
            if (nav.entries()[static_cast<std::size_t>(i)].button == w) order.push_back(i);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 5, 6, 7, 8, 2, 3, 4, 9, 10}));
    EXPECT_EQ(order[6], 2);  // About me is drawn seventh
    EXPECT_EQ(drawn(nav).front(), nav.rail_head());
    EXPECT_EQ(nav.fold_control()->parentWidget(), nav.rail_head());
    EXPECT_TRUE(nav.section_labels()[0]->property("first").toBool());
    EXPECT_EQ(nav.section_rules().size(), 2u);

    // A click reports the add index, never the drawn place.
    QSignalSpy activated(&nav, &SidebarNav::itemActivated);
    nav.entries()[2].button->click();
    nav.entries()[3].button->click();
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated[0][0].toInt(), 2);
    EXPECT_EQ(activated[1][0].toInt(), 3);
    EXPECT_EQ(nav.entries()[3].button->text(), QStringLiteral("Apps && Sites"));  // drawn with one ampersand
    EXPECT_EQ(nav.entries()[3].section, QStringLiteral("WORKSPACE"));
    EXPECT_EQ(assign_section("  Reminders "), QStringLiteral("MAIN"));
    EXPECT_EQ(assign_section("Rhythm"), QStringLiteral("INSIGHTS"));
}

TEST(SidebarRail, ActiveEntryAndTabRect) {
    SidebarNav nav;
    add_pages(nav);
    nav.show();
    QSignalSpy activated(&nav, &SidebarNav::itemActivated);
    nav.setActiveIndex(4);
    EXPECT_TRUE(nav.entries()[4].button->property("active").toBool());
    nav.setActiveIndex(11);  // no such entry: none is marked
    for (const auto& e : nav.entries()) EXPECT_FALSE(e.button->property("active").toBool());
    EXPECT_EQ(activated.size(), 0);
    EXPECT_EQ(nav.tabRect(2).topLeft(), nav.entries()[2].button->mapTo(&nav, QPoint(0, 0)));
    EXPECT_EQ(nav.tabRect(2).size(), nav.entries()[2].button->size());
    EXPECT_TRUE(nav.tabRect(-1).isEmpty());
    EXPECT_TRUE(nav.tabRect(11).isEmpty());
}

TEST(SidebarRail, HelpBeforeTheEntryAndTheBetaPillBesideTheMarker) {
    SidebarNav nav;
    nav.set_help(7, false);  // before Learning exists
    nav.set_tab_beta(7);
    nav.set_help(3, true);
    EXPECT_FALSE(nav.all_help_seen());
    add_pages(nav);
    nav.resize(220, 800);
    nav.show();
    QApplication::processEvents();

    QWidget* corner = nav.corner(7);
    ASSERT_NE(corner, nullptr);
    const auto dots = corner->findChildren<HelpDot*>();
    ASSERT_EQ(dots.size(), 1);
    HelpDot* dot = dots[0];
    EXPECT_FALSE(dot->is_seen());
    EXPECT_EQ(dot->toolTip(), QStringLiteral("What is this tab?"));
    EXPECT_EQ(dot->size(), QSize(16, 16));
    EXPECT_EQ(dot->graphicsEffect(), nullptr);  // unread: always shows
    QLabel* pill = nullptr;
    for (auto* l : corner->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("BETA")) pill = l;
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->geometry().right() + 1 + 5, dot->geometry().left());
    // The corner sits 12 px in from the button's right edge.
    EXPECT_EQ(corner->geometry().right() + 1, nav.entries()[7].button->width() - 12);

    // A read marker shows only under the pointer.
    QWidget* read_dot = nav.corner(3)->findChild<HelpDot*>();
    ASSERT_NE(read_dot, nullptr);
    EXPECT_EQ(opacity_of(read_dot), 0.0);
    QSignalSpy help(&nav, &SidebarNav::helpRequested);
    dot->click();
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0][0].toInt(), 7);

    nav.set_help_seen(7, true);
    EXPECT_TRUE(dot->is_seen());
    EXPECT_EQ(opacity_of(dot), 0.0);
    nav.set_help_seen(5, true);  // never registered: stays so
    EXPECT_EQ(nav.corner(5), nullptr);
    EXPECT_TRUE(nav.all_help_seen());
}

TEST(SidebarRail, RestingLooksAndFoldControlStates) {
    SidebarNav nav;
    add_pages(nav);
    nav.set_help(0, false);
    nav.set_tour_link(QString(), true);
    nav.set_mark_all_visible(true);
    nav.show();

    struct Look {
        const char* name;
        bool user_folded, narrow;
        bool compact;
        int width;
        const char* tooltip;
        const char* access;
        bool enabled;
    };
    const Look looks[] = {
        {"open", false, false, false, 220, kFoldNarrowToIconsTooltip, kFoldNarrowName, true},
        {"user folded", true, false, true, 62, kFoldWidenTooltip, kFoldWidenName, true},
        {"narrow", false, true, true, 62, kFoldNarrowTooltip, kFoldWidenName, false},
        {"narrow and user folded", true, true, true, 62, kFoldWidenTooltip, kFoldWidenName, true},
        {"open again", false, false, false, 220, kFoldNarrowToIconsTooltip, kFoldNarrowName, true},
    };
    for (const auto& l : looks) {
        SCOPED_TRACE(l.name);
        nav.set_folded(l.user_folded, l.narrow);
        EXPECT_EQ(nav.is_compact(), l.compact);
        EXPECT_EQ(nav.width(), l.width);
        EXPECT_EQ(nav.fold_control()->toolTip(), QString::fromLatin1(l.tooltip));
        EXPECT_EQ(nav.fold_control()->accessibleName(), QString::fromLatin1(l.access));
        EXPECT_EQ(nav.fold_control()->isEnabled(), l.enabled);
        for (auto* label : nav.section_labels()) EXPECT_EQ(label->isVisible(), !l.compact);
        for (auto* rule : nav.section_rules()) EXPECT_EQ(rule->isVisible(), l.compact);
        EXPECT_EQ(nav.tour_row()->isVisible(), !l.compact);
        EXPECT_EQ(nav.mark_all_link()->isVisible(), !l.compact);
        EXPECT_EQ(nav.corner(0)->isVisible(), !l.compact);
        const auto* apps = nav.entries()[3].button.data();
        EXPECT_EQ(apps->text().isEmpty(), l.compact);
        EXPECT_EQ(apps->toolTip(), l.compact ? QStringLiteral("Apps & Sites") : QString());
        EXPECT_EQ(apps->accessibleName(), QStringLiteral("Apps & Sites"));
        EXPECT_EQ(apps->property("compact").toBool(), l.compact);
        const QMargins head = nav.rail_head()->layout()->contentsMargins();
        EXPECT_EQ(head.left(), l.compact ? 17 : 0);
        EXPECT_EQ(head.right(), l.compact ? 17 : 8);
    }

    // Unfolding brings back only the links still wanted.
    nav.set_folded(true, false);
    nav.set_tour_link(QStringLiteral("Take the tour"), false);
    nav.set_folded(false, false);
    EXPECT_FALSE(nav.tour_row()->isVisible());
    EXPECT_TRUE(nav.mark_all_link()->isVisible());
    EXPECT_EQ(nav.tour_link()->text(), QStringLiteral("Take the tour"));

    // A click asks for the opposite of the user fold; narrow and user folded
    // clears the fold and stays compact with the narrow tooltip.
    QSignalSpy fold(&nav, &SidebarNav::foldRequested);
    nav.set_folded(true, true);
    nav.fold_control()->click();
    ASSERT_EQ(fold.size(), 1);
    EXPECT_FALSE(fold[0][0].toBool());
    nav.set_folded(false, true, true);
    EXPECT_TRUE(nav.is_compact());
    EXPECT_FALSE(nav.fold_control()->isEnabled());
    EXPECT_EQ(nav.fold_control()->toolTip(), QString::fromLatin1(kFoldNarrowTooltip));
}

TEST(SidebarRail, SlideFramesByOpenness) {
    SidebarNav nav;
    add_pages(nav);
    nav.set_help(7, false);
    nav.set_tour_link(QString(), true);
    nav.resize(220, 800);
    nav.show();
    QApplication::processEvents();
    QSignalSpy begins(&nav, &SidebarNav::slideBegins);
    nav.set_folded(true, false, true);
    ASSERT_TRUE(nav.is_sliding());
    EXPECT_TRUE(nav.is_compact());  // the target answers at once
    ASSERT_EQ(begins.size(), 1);
    EXPECT_EQ(begins[0][0].toInt(), 220);
    EXPECT_EQ(begins[0][1].toInt(), 62);
    EXPECT_EQ(nav.slide_animation()->duration(), 200);
    nav.slide_animation()->pause();

    struct Frame {
        double o;
        int width;
        double names, rules, corners;
        int head_left, head_right;
    };
    // Corners come in only over the last 60 % of an opening.
    const Frame frames[] = {
        {0.0, 62, 0.0, 1.0, 0.0, 17, 17},
        {0.25, 102, 0.0625, 0.5625, 0.0, 13, 15},
        {0.5, 141, 0.25, 0.25, (0.1 / 0.6) * (0.1 / 0.6), 9, 13},
        {1.0, 220, 1.0, 0.0, 1.0, 0, 8},
    };
    QSignalSpy steps(&nav, &SidebarNav::slideStep);
    SectionLabel* workspace = nav.section_labels()[1];
    SectionRule* rule = nav.section_rules()[0];
    for (const auto& f : frames) {
        SCOPED_TRACE(f.o);
        nav.apply_openness(f.o);
        EXPECT_EQ(nav.width(), f.width);
        EXPECT_DOUBLE_EQ(opacity_of(nav.section_labels()[0]), f.names);
        EXPECT_DOUBLE_EQ(opacity_of(workspace), f.names);
        EXPECT_DOUBLE_EQ(opacity_of(nav.tour_row()), f.names);
        EXPECT_DOUBLE_EQ(opacity_of(rule), f.rules);
        EXPECT_NEAR(opacity_of(nav.corner(7)), f.corners, 1e-12);
        EXPECT_EQ(workspace->maximumHeight(), static_cast<int>(std::lround(workspace->sizeHint().height() * f.o)));
        EXPECT_EQ(rule->maximumHeight(), static_cast<int>(std::lround(17 * (1 - f.o))));
        const QMargins head = nav.rail_head()->layout()->contentsMargins();
        EXPECT_EQ(head.left(), f.head_left);
        EXPECT_EQ(head.right(), f.head_right);
        EXPECT_EQ(nav.section_labels()[0]->isVisible(), f.o >= 0.1);
        EXPECT_DOUBLE_EQ(steps.back()[0].toDouble(), 1.0 - f.o);  // the leg runs from 1 to 0
        // The glyph rides from the folded place (22) to the labelled one.
        auto* b = static_cast<NavButton*>(nav.entries()[0].button.data());
        EXPECT_EQ(b->slide_openness(), f.o);
        EXPECT_EQ(b->glyph_x(0.0), 22);
    }

    // Turning back halfway: the way back covers half the travel in 100 ms.
    nav.apply_openness(0.5);
    nav.set_folded(false, false, true);
    EXPECT_EQ(begins.size(), 2);
    EXPECT_FALSE(nav.is_compact());
    ASSERT_NE(nav.slide_animation(), nullptr);
    EXPECT_EQ(nav.slide_animation()->duration(), 100);
    QSignalSpy ended(&nav, &SidebarNav::slideEnded);
    finish_slide(&nav);
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(nav.is_sliding());
    EXPECT_EQ(nav.width(), 220);
    EXPECT_EQ(nav.section_labels()[0]->graphicsEffect(), nullptr);
    EXPECT_EQ(workspace->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_FALSE(rule->isVisible());
    EXPECT_EQ(nav.body()->minimumWidth(), 0);
}

TEST(SidebarRail, FoldLandsAtOnceWithReducedMotionOrAHiddenRail) {
    for (const bool reduce : {true, false}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "hidden rail");
        SidebarReduceMotion motion(reduce);
        SidebarNav nav;
        add_pages(nav);
        if (reduce) nav.show();
        QSignalSpy begins(&nav, &SidebarNav::slideBegins);
        QSignalSpy steps(&nav, &SidebarNav::slideStep);
        QSignalSpy ended(&nav, &SidebarNav::slideEnded);
        nav.set_folded(true, false, true);
        EXPECT_TRUE(nav.is_compact());
        EXPECT_FALSE(nav.is_sliding());
        EXPECT_EQ(nav.width(), 62);
        EXPECT_EQ(begins.size() + steps.size() + ended.size(), 0);
    }
}

TEST(SidebarShellPages, AddSwitchAndFade) {
    Shelled s;
    QSignalSpy changed(s.shell, &SidebarShell::currentChanged);
    EXPECT_EQ(s.shell->count(), 11);
    EXPECT_EQ(s.shell->currentIndex(), 0);  // the first addTab showed it ...
    EXPECT_EQ(s.nav()->activeIndex(), 0);
    EXPECT_EQ(changed.size(), 0);           // ... without a signal
    EXPECT_EQ(s.shell->tabText(3), QStringLiteral("Apps && Sites"));
    EXPECT_EQ(s.shell->tabText(11), QString());
    EXPECT_EQ(s.shell->widget(2), s.pages[2]);
    EXPECT_EQ(s.shell->widget(11), nullptr);

    // The current index, -1 and count() change no page and emit nothing.
    for (const int idx : {0, -1, 11}) {
        s.shell->setCurrentIndex(idx);
        EXPECT_EQ(s.shell->currentIndex(), 0);
    }
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(s.nav()->activeIndex(), 11);  // out of range: no entry highlighted
    s.shell->setCurrentIndex(0);
    EXPECT_EQ(s.nav()->activeIndex(), 0);

    // Two quick swaps: the first fade stops where it was, the second page
    // fades in from 0 over 220 ms.  The signal comes at once.
    s.shell->setCurrentIndex(1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 1);
    ASSERT_NE(s.shell->page_fade(), nullptr);
    EXPECT_EQ(s.shell->page_fade()->duration(), 220);
    s.shell->page_fade()->setCurrentTime(60);
    const double reached = opacity_of(s.pages[1]);
    EXPECT_GT(reached, 0.0);
    EXPECT_LT(reached, 1.0);
    s.shell->setCurrentIndex(2);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_DOUBLE_EQ(opacity_of(s.pages[1]), reached);
    EXPECT_DOUBLE_EQ(opacity_of(s.pages[2]), 0.0);
    EXPECT_EQ(s.shell->page_fade()->duration(), 220);
    s.shell->page_fade()->setCurrentTime(220);
    EXPECT_EQ(s.pages[2]->graphicsEffect(), nullptr);  // the finished fade takes its effect off
    EXPECT_EQ(s.shell->page_fade(), nullptr);

    // A click on the current page only highlights it again.
    s.nav()->entries()[2].button->click();
    EXPECT_EQ(changed.size(), 2);
    s.nav()->entries()[9].button->click();
    EXPECT_EQ(s.shell->currentIndex(), 9);
    EXPECT_EQ(s.nav()->activeIndex(), 9);
}

// A page built on first need: the shell builds it before it shows it (the
// switch's signal finds it there, hidden window or not), once; it fills its
// place edge to edge; shown any other way it is built before it is seen.
TEST(SidebarShellPages, APageThatWaitsIsBuiltBeforeItShowsAndOnlyOnce) {
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    auto* shell = new SidebarShell(&window);
    col->addWidget(shell);
    int builds = 0;
    QLabel* built = nullptr;
    shell->addTab(new QLabel(QStringLiteral("Today")), any_icon(), QStringLiteral("Today"));
    // Wrapped, as the window wraps a page with its help corner.
    auto* wrapper = new QWidget;
    auto* wrap_col = new QVBoxLayout(wrapper);
    wrap_col->setContentsMargins(0, 0, 0, 0);
    auto* later = new LaterPage([&]() -> QWidget* {
        ++builds;
        built = new QLabel(QStringLiteral("Calendar"));
        built->setMinimumSize(300, 200);
        return built;
    });
    wrap_col->addWidget(later);
    shell->addTab(wrapper, any_icon(), QStringLiteral("Calendar"));
    EXPECT_EQ(later_page_in(wrapper), later);
    EXPECT_EQ(later_page_in(shell->widget(0)), nullptr);
    EXPECT_EQ(builds, 0);

    QLabel* seen_at_signal = nullptr;
    QObject::connect(shell, &SidebarShell::currentChanged, shell, [&] {
        seen_at_signal = qobject_cast<QLabel*>(later->page());
    });
    shell->setCurrentIndex(1);  // the window is not shown yet
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(later->is_built());
    EXPECT_EQ(seen_at_signal, built);
    EXPECT_EQ(built->parentWidget(), later);
    // Its size limits reach the page around it.
    EXPECT_GE(wrapper->minimumSizeHint().width(), 300);

    window.resize(1280, 700);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(built->isVisible());
    EXPECT_EQ(built->geometry(), later->rect());
    shell->setCurrentIndex(0);
    shell->setCurrentIndex(1);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(later->build(), built);

    // Shown directly: built in its show, and on screen at once, not a turn later.
    QWidget host;
    auto* host_col = new QVBoxLayout(&host);
    host_col->setContentsMargins(0, 0, 0, 0);
    QLabel* direct = nullptr;
    auto* alone = new LaterPage([&]() -> QWidget* { return direct = new QLabel(QStringLiteral("Settings")); });
    host_col->addWidget(alone);
    host.resize(400, 300);
    host.show();
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(direct->isVisible());
    EXPECT_EQ(direct->geometry(), alone->rect());
}

TEST(SidebarShellPages, FoldsByWidthAtOnceAndKeepsTheUserFold) {
    Shelled s(900);
    s.window.show();
    QApplication::processEvents();
    QSignalSpy begins(s.nav(), &SidebarNav::slideBegins);
    QSignalSpy fold(s.shell, &SidebarShell::foldChanged);
    EXPECT_TRUE(s.shell->nav_is_compact());  // the default 900 px window starts compact
    EXPECT_FALSE(s.shell->nav_is_folded());
    struct Step {
        int width;
        bool compact;
    };
    for (const Step st : {Step{1000, false}, Step{999, true}, Step{1400, false}, Step{1000, false}}) {
        s.window.resize(st.width, 700);
        QApplication::processEvents();
        EXPECT_EQ(s.shell->width(), st.width);
        EXPECT_EQ(s.shell->nav_is_compact(), st.compact) << st.width;
    }
    EXPECT_EQ(begins.size(), 0);  // a resize never slides

    // A user fold survives widening.
    s.shell->set_nav_folded(true);
    EXPECT_TRUE(s.shell->nav_is_folded());
    s.window.resize(1600, 700);
    QApplication::processEvents();
    EXPECT_TRUE(s.shell->nav_is_compact());
    EXPECT_EQ(fold.size(), 0);  // set_nav_folded is not a fold the person made
}

TEST(SidebarShellPages, CoverShowsOnlyDuringTheSlideAndTheEndMatchesTheAfterPicture) {
    Shelled s(1280);
    s.window.show();
    QApplication::processEvents();
    SidebarNav* nav = s.nav();
    QPixmap after;
    std::vector<bool> cover_seen;
    QObject::connect(nav, &SidebarNav::slideBegins, &s.window, [&] {
        after = s.shell->cover()->to_picture();
        cover_seen.push_back(s.shell->cover()->isVisible());
    });
    QObject::connect(nav, &SidebarNav::slideStep, &s.window,
                     [&] { cover_seen.push_back(s.shell->cover()->isVisible()); });
    QObject::connect(nav, &SidebarNav::slideEnded, &s.window,
                     [&] { cover_seen.push_back(s.shell->cover()->isVisible()); });
    EXPECT_FALSE(s.shell->cover()->isVisible());

    QSignalSpy fold(s.shell, &SidebarShell::foldChanged);
    nav->fold_control()->click();  // the person folds
    ASSERT_EQ(fold.size(), 1);
    EXPECT_TRUE(fold[0][0].toBool());
    ASSERT_TRUE(s.shell->nav_is_sliding());
    EXPECT_TRUE(s.shell->cover()->isVisible());
    EXPECT_TRUE(s.shell->stack_detached());
    const qreal dpr = s.window.devicePixelRatioF();
    EXPECT_EQ(after.devicePixelRatio(), dpr);
    EXPECT_EQ(after.deviceIndependentSize().toSize(), QSize(1280 - 62, 700));
    EXPECT_EQ(s.shell->cover()->geometry(), QRect(220, 0, 1280 - 220, 700));

    nav->slide_animation()->pause();
    nav->apply_openness(0.5);
    EXPECT_EQ(s.shell->cover()->geometry(), QRect(141, 0, 1280 - 141, 700));
    EXPECT_DOUBLE_EQ(s.shell->cover()->progress(), 0.5);
    finish_slide(nav);
    EXPECT_FALSE(s.shell->cover()->isVisible());
    EXPECT_FALSE(s.shell->stack_detached());
    EXPECT_TRUE(s.shell->stack()->updatesEnabled());
    ASSERT_GE(cover_seen.size(), 3u);
    EXPECT_TRUE(cover_seen.front());  // shown by the shell's own handler, which ran first
    for (std::size_t i = 1; i + 1 < cover_seen.size(); ++i) EXPECT_TRUE(cover_seen[i]) << i;
    EXPECT_FALSE(cover_seen.back());

    // The live page area now looks exactly like the "after" picture.
    QApplication::processEvents();
    QPixmap live(QSize(1280 - 62, 700) * dpr);
    live.setDevicePixelRatio(dpr);
    live.fill(s.window.palette().color(QPalette::Window));
    s.shell->render(&live, QPoint(), QRegion(QRect(62, 0, 1280 - 62, 700)), QWidget::DrawChildren);
    EXPECT_EQ(live.toImage(), after.toImage());
    EXPECT_EQ(s.shell->stack()->geometry(), QRect(62, 0, 1280 - 62, 700));
}

TEST(SidebarShellPages, TurningBackDissolvesToThePageAsItWas) {
    Shelled s(1280);
    s.window.show();
    QApplication::processEvents();
    SidebarNav* nav = s.nav();
    nav->fold_control()->click();
    nav->slide_animation()->pause();
    const QImage before_first = s.shell->cover()->from_picture().toImage();
    nav->apply_openness(0.5);
    nav->fold_control()->click();  // back again
    ASSERT_TRUE(s.shell->cover()->isVisible());
    EXPECT_EQ(s.shell->cover()->to_picture().toImage(), before_first);
    EXPECT_EQ(s.shell->cover()->from_picture().deviceIndependentSize().toSize(), QSize(1280 - 141, 700));
    EXPECT_EQ(nav->slide_animation()->duration(), 100);
    finish_slide(nav);
    EXPECT_FALSE(s.shell->nav_is_compact());
    EXPECT_FALSE(s.shell->cover()->isVisible());
}

// The painted cover holds one of the two pictures whole, never a blend.
TEST(SidebarShellPages, CoverPaintsOnePictureAtATime) {
    PageSlideCover cover;
    cover.resize(120, 80);
    QPixmap from(100, 80), to(110, 80);
    from.fill(QColor(200, 0, 0));
    to.fill(QColor(0, 0, 200));
    cover.start(from, to, QColor(10, 10, 10));
    for (const auto& [p, want] : {std::pair{0.0, QColor(200, 0, 0)}, std::pair{0.45, QColor(200, 0, 0)},
                                  std::pair{0.5, QColor(0, 0, 200)}, std::pair{0.9, QColor(0, 0, 200)}}) {
        cover.set_progress(p);
        const QImage img = cover.grab().toImage();
        EXPECT_EQ(img.pixelColor(50, 40), want) << p;
        EXPECT_EQ(img.pixelColor(115, 40), QColor(10, 10, 10)) << p;  // beside the picture
    }
}

TEST(SidebarShellPages, CoverMix) {
    // One picture at a time, the new one from halfway.
    const std::pair<double, double> table[] = {{0.0, 0.0}, {0.25, 0.0}, {0.49, 0.0}, {0.5, 1.0}, {0.75, 1.0}, {1.0, 1.0}};
    for (const auto& [p, k] : table) EXPECT_DOUBLE_EQ(PageSlideCover::mix(p), k) << p;
}
