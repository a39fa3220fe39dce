// The layout and feedback-ask buttons: they measure the live main window
// (its pages, its header row, the page on screen) rather than a rebuilt
// one, narrow it to 793 px and back, and bring the Today feedback note back.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "gui/toolkit/controls/header_chrome.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/clipping_audit.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/layout_audits.h"
#include "gui/developer/dev_tools/layout_handlers.h"
#include "gui/preferences/feedback/feedback_dialog.h"
#include "gui/window/onboarding/wizard.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/day/today/activity_feed.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"

namespace orvane::gui::dev_tools {

namespace {

using dashboard::Dashboard;

QString tab_text(const sidebar::SidebarShell& tabs, int i) {
    return tabs.tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&")).trimmed();
}

// The page of the tab whose text is `label`; null when there is none.
QWidget* find_page(Dashboard& w, const QString& label) {
    try {
        const sidebar::SidebarShell* tabs = w.tabs();
        if (!tabs) return nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            if (tab_text(*tabs, i) == label) return tabs->widget(i);
    } catch (const std::exception&) {
    }
    return nullptr;
}

// What the narrow-window button remembers between its two presses, for the
// life of the window: the width, height and minimum width before it
// narrowed (none: the next press narrows).
constexpr char kNarrowPrevious[] = "_dev_narrow_previous";

void narrow_window(DevTools& dev) {
    Dashboard& w = dev.window();
    const QVariantList before = dev.property(kNarrowPrevious).toList();
    if (before.size() == 3) {
        const int width = before[0].toInt(), height = before[1].toInt();
        w.setMinimumWidth(before[2].toInt());
        w.setMaximumWidth(QWIDGETSIZE_MAX);
        w.resize(width, height);
        dev.setProperty(kNarrowPrevious, QVariant());
        dev.dev_result(QStringLiteral("Window restored"), QStringLiteral("Back to %1 by %2.").arg(width).arg(height));
        return;
    }
    dev.setProperty(kNarrowPrevious, QVariantList{w.width(), w.height(), w.minimumWidth()});
    w.setMinimumWidth(0);
    w.resize(NARROW_WIDTH, std::max(NARROW_MIN_HEIGHT, w.height()));
    if (controls::HeaderChrome* chrome = w.header_parts().header_chrome) chrome->reflow();
    dev.dev_result(QStringLiteral("Narrow window"),
                   QStringLiteral("793 pixels wide. The header should show icons with tooltips and no half words "
                                  "anywhere. Click the button again to put it back."));
}

void header_thresholds(DevTools& dev) {
    const QString title = QStringLiteral("Header widths");
    Dashboard& w = dev.window();
    controls::HeaderChrome* chrome = w.header_parts().header_chrome;
    if (!chrome) {
        dev.dev_result(title, QStringLiteral("No header chrome on this window."));
        return;
    }
    const std::vector<QWidget*> controls = chrome->controls();
    const std::vector<int> thresholds = chrome->measure_thresholds();
    QStringList labels, collapsed;
    for (QWidget* c : controls) {
        const QString label = control_label(c);
        labels << label;
        if (auto* col = dynamic_cast<controls::Collapsible*>(c); col && col->is_collapsed()) collapsed << label;
    }
    dev.dev_result(title, header_widths_report(w.width(), chrome->width_needed(), thresholds, labels, collapsed));
}

void page_scroll_report(DevTools& dev) {
    QStringList lines;
    for (const char* label : {"Brain Dump", "Reminders", "History"})
        lines << page_scroll_line(QString::fromLatin1(label), find_page(dev.window(), QString::fromLatin1(label)));
    dev.dev_result(QStringLiteral("Are the long lists one scroll"), dev_tools::page_scroll_report(lines));
}

void surface_report(DevTools& dev) {
    QString verdict;
    const QString path = grey_verdict_file();
    QFile f(path);
    if (!path.isEmpty() && f.open(QIODevice::ReadOnly)) {
        verdict = QString::fromUtf8(f.readAll()).trimmed();
    } else {
        verdict = QStringLiteral(
                      "The scan of src/gui for hand typed greys is the test %1 of a developer build; it has not run "
                      "in this build, so there is no verdict to show.")
                      .arg(QString::fromLatin1(GREY_SCAN_TEST));
    }
    dev.dev_result(QStringLiteral("What every surface is painted from"), dev_tools::surface_report(verdict));
}

void audit_this_page(DevTools& dev) {
    const QString title = QStringLiteral("Narrow window audit");
    Dashboard& w = dev.window();
    const sidebar::SidebarShell* tabs = w.tabs();
    const int current = tabs ? tabs->currentIndex() : -1;
    QWidget* page = current >= 0 ? tabs->widget(current) : nullptr;
    if (!page) return;
    const QString label = tab_text(*tabs, current);
    audit_expand_all(page);
    dev.dev_result(title, audit_report(label, w.width(), w.height(), audit_view(page)));
}

void feedback_note_back(DevTools& dev) {
    Dashboard& w = dev.window();
    const bool was_hidden = today::feedback_note_hidden(w.config());
    if (today::TodayPage* page = today::today_page_of(w)) page->set_feedback_note_hidden(false);
    else if (was_hidden) today::store_feedback_note_hidden(w.config(), false);
    dev.dev_result(QStringLiteral("Feedback note on Today"),
                   was_hidden ? QStringLiteral("It was hidden; it is back now.  Look at the bottom of Today, under "
                                               "the privacy card.")
                              : QStringLiteral("It was never hidden, so nothing changed.  It is at the bottom of "
                                               "Today, under the privacy card."));
}

void feedback_ask_report(DevTools& dev) {
    Dashboard& w = dev.window();
    FeedbackAsks a;
    if (QWidget* btn = w.header_parts().feedback_btn) a.header_tooltip = btn->toolTip();
    a.onboarding = QString::fromUtf8(onboarding::OnboardingWizardV2::FEEDBACK_ASK);
    a.note_hidden = today::feedback_note_hidden(w.config());
    const today::TodayPage* page = today::today_page_of(w);
    a.note_card_built = page && page->feedback_note_card();
    a.note = QString::fromUtf8(today::FEEDBACK_NOTE);
    a.about = QStringLiteral("(not built)");
    for (const QLabel* label : w.findChildren<QLabel*>(QString::fromLatin1(settings_page::kAboutFeedbackName))) {
        a.about = without_tags(label->text());
        break;
    }
    a.invite = QString::fromUtf8(feedback::INVITE);
    a.placeholder = QString::fromUtf8(feedback::PLACEHOLDER);
    a.thanks_title = QString::fromUtf8(feedback::THANKS_TITLE);
    a.thanks_body = QString::fromUtf8(feedback::THANKS_BODY);
    dev.dev_result(QStringLiteral("Where I ask for feedback"), dev_tools::feedback_ask_report(a));
}

}  // namespace

void register_layout_audit_handlers(HandlerRegistry& r) {
    r.add("_dev_surface_report", [](DevTools& dev, const json&) { surface_report(dev); });
    r.add("_dev_page_scroll_report", [](DevTools& dev, const json&) { page_scroll_report(dev); });
    r.add("_dev_narrow_window", [](DevTools& dev, const json&) { narrow_window(dev); });
    r.add("_dev_header_thresholds", [](DevTools& dev, const json&) { header_thresholds(dev); });
    r.add("_dev_audit_this_page", [](DevTools& dev, const json&) { audit_this_page(dev); });
    r.add("_dev_feedback_note_back", [](DevTools& dev, const json&) { feedback_note_back(dev); });
    r.add("_dev_feedback_ask_report", [](DevTools& dev, const json&) { feedback_ask_report(dev); });
}

}  // namespace orvane::gui::dev_tools
