#include "gui/day/looking_back/week_report.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QString>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/text.h"
#include "data/brain_dump_store.h"
#include "data/mission_store.h"
#include "data/rhythm.h"

namespace orvane::gui::looking_back {

namespace {

constexpr double kWeekSeconds = 604800.0;
constexpr int kWhyWhole = 80;
constexpr int kWhyCut = 77;

// Round half to even (the default rounding mode of the machine).
double half_even(double v) { return std::nearbyint(v); }

std::string one_decimal(double v) {
    const double tenths = half_even(v * 10.0);
    return QString::number(tenths / 10.0, 'f', 1).toStdString();
}

QString english_label(const QDate& d) {
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    return c.toString(d, QStringLiteral("ddd, MMM d"));
}

// The first n characters (code points), trailing blanks removed.
std::string clip_why(const std::string& why) {
    const QString q = QString::fromStdString(why);
    const QList<uint> points = q.toUcs4();
    if (points.size() <= kWhyWhole) return why;
    QList<uint> head = points.mid(0, kWhyCut);
    QString cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(head.constData()), head.size());
    while (!cut.isEmpty() && cut.back().isSpace()) cut.chop(1);
    return cut.toStdString() + "...";
}

std::string icon_of(const std::string& status) {
    if (status == "completed" || status == "done") return "\u2713";
    if (status == "abandoned") return "\u2717";
    if (status == "active") return "\u2026";
    return "\u00b7";
}

struct Day {
    QDate date;
    std::optional<DailyMission> mission;
    std::optional<DailyStats> stats;
};

void missions_section(const std::vector<Day>& days, std::vector<std::string>& out) {
    out.emplace_back("## Missions");
    long long set = 0, completed = 0, abandoned = 0;
    std::vector<std::string> lines;
    for (const Day& d : days) {
        if (!d.mission) continue;
        std::string status = d.mission->status;
        if (status.empty()) status = "active";
        ++set;
        if (status == "completed" || status == "done") ++completed;
        else if (status == "abandoned") ++abandoned;
        const std::string goal = d.mission->main_goal.empty() ? std::string("(no goal)") : d.mission->main_goal;
        std::string line = "- " + icon_of(status) + " **" + english_label(d.date).toStdString() + "**: " + goal;
        if (!d.mission->why.empty()) line += "  _(why: " + clip_why(d.mission->why) + ")_";
        lines.push_back(std::move(line));
    }
    if (set == 0) {
        out.emplace_back("_No daily missions set this week._");
    } else {
        const long long pct = static_cast<long long>(half_even(static_cast<double>(completed) * 100.0 / set));
        out.push_back("**" + std::to_string(set) + "** set \u00b7 **" + std::to_string(completed) +
                      "** completed \u00b7 **" + std::to_string(abandoned) + "** abandoned \u00b7 **" +
                      std::to_string(pct) + "%** rate");
        out.emplace_back("");
        for (auto& l : lines) out.push_back(std::move(l));
    }
    out.emplace_back("");
}

void focus_section(const std::vector<Day>& days, std::vector<std::string>& out) {
    double focus = 0.0, distract = 0.0;
    for (const Day& d : days) {
        if (!d.stats) continue;
        focus += d.stats->focused_minutes;
        distract += d.stats->distracted_minutes;
    }
    if (!(focus > 0.0) && !(distract > 0.0)) return;
    std::string ratio;
    const double total = focus + distract;
    if (total > 0.0)
        ratio = " (" + std::to_string(static_cast<long long>(half_even(focus * 100.0 / total))) + "% focused)";
    out.emplace_back("## Focus shape");
    out.push_back("**" + one_decimal(focus / 60.0) + " hrs** focused \u00b7 **" + one_decimal(distract / 60.0) +
                  " hrs** distracted" + ratio);
    out.emplace_back("");
}

void patterns_section(const RhythmStore* rhythm, std::vector<std::string>& out) {
    if (!rhythm) return;
    std::optional<RhythmReport> report;
    try {
        report = rhythm->latest();
    } catch (const std::exception&) {
        log_caught("week report: rhythm");
        return;
    }
    if (!report || !report->has_enough_data) return;
    out.emplace_back("## Patterns Orvane noticed");
    const std::string peak = format_hours_label(report->peak_focus_hours);
    if (!peak.empty()) out.push_back("- Peak focus window: **" + peak + "**");
    if (!report->best_weekday.empty()) out.push_back("- Best weekday: **" + report->best_weekday + "**");
    if (!report->drift_weekday.empty()) out.push_back("- Drift-prone weekday: **" + report->drift_weekday + "**");
    std::string top;
    const std::size_t n = std::min<std::size_t>(3, report->top_drift_apps.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& [name, count] = report->top_drift_apps[i];
        if (name.empty()) continue;
        if (!top.empty()) top += ", ";
        top += app_names::shown_name(name) + " (" + std::to_string(count) + ")";
    }
    if (!top.empty()) out.push_back("- Top drift apps: " + top);
    if (!report->insights.empty()) {
        out.emplace_back("");
        out.emplace_back("**This week:**");
        const std::size_t m = std::min<std::size_t>(5, report->insights.size());
        for (std::size_t i = 0; i < m; ++i) {
            const std::string text = trim(report->insights[i]);
            if (!text.empty()) out.push_back("- " + text);
        }
    }
    out.emplace_back("");
}

void brain_dump_section(const BrainDumpStore* store, double now_s, std::vector<std::string>& out) {
    if (!store) return;
    std::map<std::string, long long> open;
    long long closed = 0;
    try {
        for (const BrainDumpItem& item : store->all(std::nullopt)) {
            const std::string status = item.status.empty() ? std::string(CAPTURE_OPEN) : item.status;
            const std::string category = item.category.empty() ? std::string("note") : item.category;
            if (status == CAPTURE_OPEN) ++open[category];
            else if (status == CAPTURE_DONE && item.updated_at >= now_s - kWeekSeconds) ++closed;
        }
    } catch (const std::exception&) {
        log_caught("week report: brain dump");
        return;
    }
    if (closed == 0 && open.empty()) return;
    out.emplace_back("## Brain dump");
    if (closed != 0) out.push_back("- **" + std::to_string(closed) + "** items closed this week");
    if (!open.empty()) {
        std::string parts;
        for (const auto& [category, count] : open) {
            if (!parts.empty()) parts += ", ";
            parts += category + " (" + std::to_string(count) + ")";
        }
        out.push_back("- Still open: " + parts);
    }
    out.emplace_back("");
}

}  // namespace

std::string build_week_report(const WeekReportSources& sources) {
    const QDateTime moment = local_now();
    const QDate today = moment.date();
    std::vector<Day> days;
    for (int back = 6; back >= 0; --back) {
        Day d;
        d.date = today.addDays(-back);
        const std::string iso = d.date.toString(Qt::ISODate).toStdString();
        if (sources.missions) {
            try {
                d.mission = sources.missions->mission_for(iso);
                const DailyStats s = sources.missions->get_stats(iso);
                if (s.focused_minutes != 0.0 || s.distracted_minutes != 0.0) d.stats = s;
            } catch (const std::exception&) {
                log_caught("week report: day");
            }
        }
        days.push_back(std::move(d));
    }
    std::vector<std::string> out;
    out.push_back("# My week with Orvane, " + days.front().date.toString(Qt::ISODate).toStdString() + " to " +
                  days.back().date.toString(Qt::ISODate).toStdString());
    out.emplace_back("");
    missions_section(days, out);
    focus_section(days, out);
    patterns_section(sources.rhythm, out);
    brain_dump_section(sources.brain_dump, moment.toSecsSinceEpoch(), out);
    out.emplace_back("---");
    out.push_back("_Generated by Orvane on " +
                  moment.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString() + "._");
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i) text += '\n';
        text += out[i];
    }
    return text;
}

std::string week_report_file_name() {
    return "orvane-week-" + local_now().date().toString(Qt::ISODate).toStdString() + ".md";
}

bool save_week_report(const std::string& path, const std::string& text) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(text.size() + text.size() / 40));
    // Every break as CR LF, whatever the text held (LF, CR LF or a lone CR).
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            bytes.append("\r\n");
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            bytes.append("\r\n");
        } else {
            bytes.append(c);
        }
    }
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace orvane::gui::looking_back
