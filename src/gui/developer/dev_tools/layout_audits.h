// What the layout and feedback-ask buttons of the developer section
// measure and say, as plain functions over widgets and values: the panel
// tokens with the retired-grey scan of the GUI sources, the scroll areas of
// the long pages, the header row's widths at each collapse step, the
// clipping audit's findings, and the words of every feedback ask.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QScrollArea;
class QWidget;

namespace orvane::gui::dev_tools {

// ------------------------------------------------ the retired-grey scan

// The six greys that were typed by hand before the panel tokens existed, as
// a number sign and these digits (kept without the sign here, so this file
// is not a hit of its own scan).
inline constexpr const char* RETIRED_GREYS[] = {"14171e", "1c2029", "161a22", "1c2028", "181c24", "0d1018"};

struct GreyScan {
    // "<file name>  <grey>", one per grey found in a file, in walk order.
    QStringList hits;
    // The popup shells (bubble_popup, panel) that paint a gradient again.
    QStringList gradients;
    int files = 0;
};

// Walks `root` (src/gui) recursively, folders and files in name order,
// skipping cache folders; reads every .cpp, .h and .qss file as UTF-8 (one
// that cannot be read is skipped) and looks for the retired greys and,
// in the two popup shells, for a gradient.  A missing root finds nothing.
GreyScan scan_retired_greys(const QString& root);
// "No hand typed grey anywhere under src/gui." or "<n> hand typed
// grey(s) have crept back:" with the distinct hits sorted, then the
// gradient line when one is back.
QString grey_verdict(const GreyScan& scan);
// The panel tokens, then `verdict` (the scan's last verdict in this build,
// or the sentence that says none ran).
QString surface_report(const QString& verdict);

// Where the build-time scan leaves its verdict (empty when this build has
// no test tree), and the verdict file's first line before the verdict.
QString grey_verdict_file();
inline constexpr char GREY_SCAN_TEST[] = "RetiredGreyScan";

// ------------------------------------------------------------ the pages

// Capped: a maximum height below Qt's widget maximum, or equal minimum and
// maximum heights.
bool height_capped(const QScrollArea* area);
// "<label>: <n> scroller(s), <c> with a capped height, narrowest width <w> px";
// a null page gives "<label>: not built yet, open the tab first".
QString page_scroll_line(const QString& label, const QWidget* page);
QString page_scroll_report(const QStringList& lines);

// ----------------------------------------------------------- the header

// The label a header control shows while not collapsed: its own word, else
// that of the timer's idle button; "?" for none; the class name when
// reading fails.
QString control_label(const QWidget* control);
// The header widths text: window width, what the row needs, each
// threshold with the label of the control that gave ground, what is
// collapsed now.  `labels[k]` names the control k (0-based) in giving-ground order.
QString header_widths_report(int window_width, int needed, const std::vector<int>& thresholds,
                             const QStringList& labels, const QStringList& collapsed);

// ------------------------------------------------------- the clipping audit

struct AuditFinding {
    QString kind;  // "text_cut": a word cut short
    QString axis;
    int px = 0;
    QString cls;
    QString ident;
    std::optional<QString> text;
    bool elides = false;
    bool primary = true;
    bool minor = false;
};

inline constexpr int AUDIT_LISTED = 20;

// The audit's text for the page `label` at width x height: the hard
// findings to fix (at most 20 listed, then "  and <n> more") and the count
// of labels that elide as they should.  Findings that are not primary or
// are minor are left out.
QString audit_report(const QString& label, int width, int height, const std::vector<AuditFinding>& findings);

// --------------------------------------------------------- feedback asks

struct FeedbackAsks {
    std::optional<QString> header_tooltip;  // none: the header has no feedback button
    QString onboarding;
    bool note_hidden = false;
    bool note_card_built = false;
    QString note;
    QString about;  // "(not built)" when the Settings page has no About paragraph
    QString invite, placeholder, thanks_title, thanks_body;
};

// "Every surface that asks for feedback, and what it says." and the seven blocks.
QString feedback_ask_report(const FeedbackAsks& asks);
// A label's text with every tag replaced by one blank, trimmed.
QString without_tags(const QString& html);

}  // namespace orvane::gui::dev_tools
