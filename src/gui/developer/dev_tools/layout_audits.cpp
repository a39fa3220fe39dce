#include "gui/developer/dev_tools/layout_audits.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <set>

#include "gui/toolkit/controls/header_chrome.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::dev_tools {

namespace {

const QStringList kSourceSuffixes = {QStringLiteral("cpp"), QStringLiteral("h"), QStringLiteral("qss")};
// The two popup shells every floating surface is drawn in.
const QStringList kShells = {QStringLiteral("bubble_popup"), QStringLiteral("panel")};

bool cache_folder(const QString& name) {
    return name.startsWith(QLatin1Char('.')) || name == QLatin1String("__pycache__") ||
           name.endsWith(QLatin1String("_autogen"));
}

void walk(const QDir& dir, GreyScan& scan) {
    const auto entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::DirsLast);
    for (const QFileInfo& e : entries) {
        if (e.isDir()) {
            if (!cache_folder(e.fileName())) walk(QDir(e.absoluteFilePath()), scan);
            continue;
        }
        if (!kSourceSuffixes.contains(e.suffix())) continue;
        QFile f(e.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll()).toLower();
        ++scan.files;
        for (const char* digits : RETIRED_GREYS) {
            const QString grey = QLatin1Char('#') + QString::fromLatin1(digits);
            if (text.contains(grey)) scan.hits << e.fileName() + QStringLiteral("  ") + grey;
        }
        if (kShells.contains(e.completeBaseName()) &&
            (text.contains(QLatin1String("qlineargradient")) || text.contains(QLatin1String("qradialgradient"))))
            scan.gradients << e.fileName();
    }
}

}  // namespace

GreyScan scan_retired_greys(const QString& root) {
    GreyScan scan;
    const QDir dir(root);
    if (!root.isEmpty() && dir.exists()) walk(dir, scan);
    return scan;
}

QString grey_verdict(const GreyScan& scan) {
    QStringList l;
    if (scan.hits.isEmpty()) {
        l << QStringLiteral("No hand typed grey anywhere under src/gui.");
    } else {
        QStringList distinct = scan.hits;
        distinct.removeDuplicates();
        distinct.sort();
        l << QStringLiteral("%1 hand typed grey(s) have crept back:").arg(scan.hits.size());
        for (const QString& h : distinct) l << QStringLiteral("    ") + h;
    }
    if (!scan.gradients.isEmpty())
        l << QString() << QStringLiteral("A gradient is back in: ") + scan.gradients.join(QStringLiteral(", "));
    return l.join(QLatin1Char('\n'));
}

QString surface_report(const QString& verdict) {
    QStringList l;
    l << QStringLiteral("Every floating surface is painted from two values:")
      << QStringLiteral("    panel   ") + QString::fromLatin1(theme::PANEL_BG)
      << QStringLiteral("    field   ") + QString::fromLatin1(theme::PANEL_INPUT_BG)
      << QStringLiteral("    border  ") + QString::fromLatin1(theme::PANEL_BORDER)
      << QStringLiteral("    corner  %1 px").arg(theme::PANEL_RADIUS) << QString() << verdict;
    return l.join(QLatin1Char('\n'));
}

QString grey_verdict_file() {
#ifdef ORVANE_DEV_CHECKS_DIR
    return QStringLiteral(ORVANE_DEV_CHECKS_DIR "/retired_greys.txt");
#else
    return {};
#endif
}

// ------------------------------------------------------------ the pages

bool height_capped(const QScrollArea* area) {
    return area->maximumHeight() < QWIDGETSIZE_MAX || area->minimumHeight() == area->maximumHeight();
}

QString page_scroll_line(const QString& label, const QWidget* page) {
    if (!page) return label + QStringLiteral(": not built yet, open the tab first");
    const auto areas = page->findChildren<QScrollArea*>();
    int capped = 0;
    QString narrowest = QStringLiteral("?");
    bool found = false;
    for (const QScrollArea* a : areas) {
        if (height_capped(a)) ++capped;
        if (!found && a->widget()) {
            narrowest = QString::number(a->widget()->minimumSizeHint().width());
            found = true;
        }
    }
    return QStringLiteral("%1: %2 scroller(s), %3 with a capped height, narrowest width %4 px")
        .arg(label)
        .arg(areas.size())
        .arg(capped)
        .arg(narrowest);
}

QString page_scroll_report(const QStringList& lines) {
    QStringList l = lines;
    l << QString()
      << QStringLiteral(
             "One scroller and none capped is the answer you want. A capped inner scroller on a page that cannot "
             "itself scroll is the fault that trapped past co-working sessions out of reach.");
    return l.join(QLatin1Char('\n'));
}

// ----------------------------------------------------------- the header

QString control_label(const QWidget* control) {
    if (!control) return QStringLiteral("?");
    try {
        QString word;
        if (auto* pill = dynamic_cast<const controls::CollapsibleText<QPushButton>*>(control)) {
            word = pill->label_text();
        } else if (auto* status = dynamic_cast<const controls::CollapsibleText<QLabel>*>(control)) {
            word = status->label_text();
        } else if (auto* idle = control->findChild<QPushButton*>(QStringLiteral("timerIdle"))) {
            auto* inner = dynamic_cast<const controls::CollapsibleText<QPushButton>*>(idle);
            word = inner ? inner->label_text() : idle->text();
        } else {
            throw std::runtime_error("no label");
        }
        word = word.trimmed();
        return word.isEmpty() ? QStringLiteral("?") : word;
    } catch (const std::exception&) {
        return QString::fromLatin1(control->metaObject()->className());
    }
}

QString header_widths_report(int window_width, int needed, const std::vector<int>& thresholds,
                             const QStringList& labels, const QStringList& collapsed) {
    QStringList l;
    l << QStringLiteral("Window is %1 px wide.").arg(window_width)
      << QStringLiteral("The row needs %1 px as it stands.").arg(needed) << QString();
    for (std::size_t k = 0; k < thresholds.size(); ++k) {
        if (k == 0) {
            l << QStringLiteral("every label showing: needs %1 px").arg(thresholds[k]);
            continue;
        }
        const int i = static_cast<int>(k) - 1;
        const QString who = i < labels.size() ? labels[i] : QStringLiteral("?");
        l << QStringLiteral("after %1 collapses: needs %2 px").arg(who).arg(thresholds[k]);
    }
    l << QString()
      << QStringLiteral("Collapsed right now: ") +
             (collapsed.isEmpty() ? QStringLiteral("nothing") : collapsed.join(QStringLiteral(", ")));
    return l.join(QLatin1Char('\n'));
}

// ------------------------------------------------------- the clipping audit

QString audit_report(const QString& label, int width, int height, const std::vector<AuditFinding>& findings) {
    std::vector<const AuditFinding*> hard;
    int soft = 0;
    for (const AuditFinding& f : findings) {
        if (!f.primary || f.minor) continue;
        if (f.kind == QLatin1String("text_cut") && f.elides) ++soft;
        else hard.push_back(&f);
    }
    QStringList l;
    l << QStringLiteral("%1, window %2 by %3.").arg(label).arg(width).arg(height) << QString();
    if (hard.empty()) {
        l << QStringLiteral(
            "Nothing clipped.  Every widget fits the page it is on and no word is cut without an ellipsis.");
    } else {
        l << QStringLiteral("%1 to fix:").arg(hard.size());
        for (std::size_t i = 0; i < hard.size() && i < static_cast<std::size_t>(AUDIT_LISTED); ++i) {
            const AuditFinding& f = *hard[i];
            l << QStringLiteral("  %1 %2 %3px  %4 %5  %6")
                     .arg(f.kind, f.axis)
                     .arg(f.px)
                     .arg(f.cls, f.ident.left(44), f.text.value_or(QString()).left(40));
        }
        if (hard.size() > static_cast<std::size_t>(AUDIT_LISTED))
            l << QStringLiteral("  and %1 more").arg(hard.size() - AUDIT_LISTED);
    }
    if (soft > 0)
        l << QString()
          << QStringLiteral("%1 labels elided with an ellipsis and a tooltip, which is the intended behaviour.")
                 .arg(soft);
    return l.join(QLatin1Char('\n'));
}

// --------------------------------------------------------- feedback asks

QString without_tags(const QString& html) {
    QString out;
    bool in_tag = false;
    for (const QChar c : html) {
        if (in_tag) {
            if (c == QLatin1Char('>')) in_tag = false;
            continue;
        }
        if (c == QLatin1Char('<')) {
            in_tag = true;
            out += QLatin1Char(' ');
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

QString feedback_ask_report(const FeedbackAsks& a) {
    QStringList l;
    l << QStringLiteral("Every surface that asks for feedback, and what it says.") << QString();
    const auto block = [&l](const QString& heading, const QString& text) {
        l << heading;
        for (const QString& line : text.split(QLatin1Char('\n')))
            l << (line.isEmpty() ? QString() : QStringLiteral("  ") + line);
        l << QString();
    };
    QString tip = QStringLiteral("(not built)");
    if (a.header_tooltip) {
        tip = *a.header_tooltip;
        tip.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
        tip.remove(QStringLiteral("<b>"));
        tip.remove(QStringLiteral("</b>"));
    }
    block(QStringLiteral("1. Header button (always there)"), tip);
    block(QStringLiteral("2. Last screen of onboarding"), a.onboarding);
    block(QStringLiteral("3. Bottom of Today (hidden: %1)").arg(a.note_hidden ? "yes" : "no"),
          a.note + (a.note_card_built ? QString() : QStringLiteral("\n(card not built)")));
    block(QStringLiteral("4. Settings, About"), a.about);
    block(QStringLiteral("5. The form itself, first line"), a.invite);
    block(QStringLiteral("6. The form's message box, empty"), a.placeholder);
    block(QStringLiteral("7. After a send"), a.thanks_title + QLatin1Char('\n') + a.thanks_body);
    return l.join(QLatin1Char('\n'));
}

}  // namespace orvane::gui::dev_tools
