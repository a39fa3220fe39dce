#include "gui/preferences/agent_settings/claude_dev_checks.h"

#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <exception>
#include <stdexcept>

#include "agent/pairing_desk.h"
#include "core/clock.h"
#include "core/handover.h"
#include "core/json.h"
#include "core/worker_threads.h"
#include "gui/preferences/agent_settings/text_helpers.h"

namespace orvane::gui::agent_settings {

namespace ce = agent::claude_extension;

namespace {

QString text_of(const json& v, const char* name) {
    auto it = v.find(name);
    return it != v.end() && it->is_string() ? q(it->get<std::string>()) : QString();
}

QString lines_of(const json& v) {
    if (v.is_string()) return q(v.get<std::string>());
    QStringList lines;
    if (v.is_array())
        for (const json& line : v)
            if (line.is_string()) lines << q(line.get<std::string>());
    return lines.join(QLatin1Char('\n'));
}

QString failure_text(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// One run of the bridge, on a worker thread: the process is driven from
// that thread's own event loop, so the window's events (and the tools of
// this very program's server, which may hop onto the GUI thread) keep
// turning while it runs, and even the wait for a killed bridge to go is
// never the window's.
struct BridgeRun {
    QString program;
    QStringList args;
    QProcessEnvironment env;
    QByteArray input;
    std::chrono::milliseconds timeout{};
    // Filled by the run.
    QString error;
    QByteArray output;

    void run() {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        bool ended = false;
        bool timed_out = false;
        const auto end = [&] {
            ended = true;
            loop.quit();
        };
        QObject::connect(&process, &QProcess::started, &loop, [&] {
            process.write(input);
            process.closeWriteChannel();
        });
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart) return;
            error = process.errorString();
            end();
        });
        QObject::connect(&process, &QProcess::finished, &loop, end);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timed_out = true;
            end();
        });
        limit.start(timeout);
        process.start(program, args);
        // A program that cannot be started may say so before the loop runs.
        if (!ended) loop.exec();
        if (timed_out) {
            process.kill();
            process.waitForFinished(2000);
            error = QStringLiteral("it did not finish within %1 seconds")
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
            return;
        }
        if (error.isEmpty()) output = process.readAllStandardOutput();
    }
};

}  // namespace

DevResult dev_claude_desktop_lines(const std::function<QString()>& setup, const QString& settings_path) {
    const QString lines = setup ? setup() : QString();
    if (lines.isEmpty()) return {QStringLiteral("Claude Desktop"), QStringLiteral("No key could be made."), true};
    return {QStringLiteral("Claude Desktop setup"),
            QStringLiteral("Settings, About and advanced, Agent access, Connect Claude, Set up by hand instead shows "
                           "these same lines. They go into ") +
                settings_path + QStringLiteral(":\n\n") + lines,
            false};
}

DevResult dev_claude_pair_card(agent::PairingDesk& desk, int port, const ConsentPresenter& show) {
    const QString failed_title = QStringLiteral("Claude asks to pair");
    // A request made here and never handed to the desk: nothing can be
    // allowed, counted or remembered by answering it.
    agent::PairingRequest pretend;
    pretend.id = "pr_pretend";
    pretend.install_id = DEV_PAIR_INSTALL_ID;
    pretend.browser = DEV_PAIR_LABEL;
    pretend.app = agent::APP_CLAUDE;
    pretend.created = orvane::now();
    pretend.expires_at = pretend.created + agent::PENDING_TTL;
    json card;
    bool yes = false;
    try {
        card = desk.card_for(pretend, port);
        consent_dialog::ConsentAsk ask;
        ask.title = text_of(card, "title");
        ask.headline = text_of(card, "headline");
        ask.body_html = text_of(card, "body");
        ask.accept_label = text_of(card, "allow");
        ask.decline_label = text_of(card, "deny");
        ask.detail = lines_of(card.value("detail", json()));
        if (!show) throw std::invalid_argument("no consent sheet");
        yes = show(ask);
    } catch (...) {
        return {failed_title, QStringLiteral("The card failed: ") + failure_text(std::current_exception()), true};
    }
    const QString pressed = yes ? text_of(card, "allow") : text_of(card, "deny");
    QString message = QStringLiteral("You pressed ") + pressed +
                      QStringLiteral(". This was a pretend request, so nothing was connected and no key was made.");
    message += QStringLiteral(
        "\n\nFor real: press Connect Claude in Settings, About and advanced, Agent access, press Install in the Claude "
        "app, and this same card comes up when the extension asks. Allow there would say:\n\n");
    message += text_of(card, "allowed") + QStringLiteral("\n\nand Don't allow:\n\n") + text_of(card, "denied");
    return {QStringLiteral("Claude asks to pair (pretend)"), message, false};
}

DevResult dev_claude_open_bundle(ce::Outcome* outcome, const ce::HandOverSteps& steps) {
    const std::string path = ce::bundle_path();
    ce::ClaudeApp app;
    try {
        app = steps.find_claude();
    } catch (...) {
        app = {};
    }
    bool elevated = false;
    try {
        elevated = steps.is_elevated();
    } catch (...) {
        elevated = false;
    }
    const ce::Outcome out = ce::open_bundle(path, steps);
    if (outcome) *outcome = out;
    QStringList lines;
    lines << QStringLiteral("Extension file: ") + (path.empty() ? QStringLiteral("missing") : q(path));
    lines << QStringLiteral("How the Claude app was found: ") +
                 (app.how.empty() ? QStringLiteral("not found") : q(app.how));
    lines << QStringLiteral("Program: ") + (app.program.empty() ? QStringLiteral("none") : q(app.program));
    lines << QStringLiteral("Orvane is running as administrator: ") +
                 (elevated ? QStringLiteral("yes") : QStringLiteral("no"));
    lines << QStringLiteral("Result: ") + q(out.how);
    lines << QString();
    lines << q(ce::outcome_text(out.how));
    return {QStringLiteral("Claude: open the bundled extension"), lines.join(QLatin1Char('\n')),
            !ce::handed_over(out.how)};
}

namespace {

// What the bridge's lines say.
DevResult bridge_report(const BridgeRun& run) {
    const QString title = QStringLiteral("Bridge");
    if (!run.error.isEmpty()) return {title, QStringLiteral("The bridge did not start: ") + run.error, true};


    QStringList report;
    QStringList started{run.program};
    started << run.args;
    report << QStringLiteral("Started: ") + started.join(QLatin1Char(' ')) << QString();
    bool answered = false;
    const QString output = QString::fromUtf8(run.output);
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const json answer = json::parse(line.trimmed().toStdString(), nullptr, false);
        if (!answer.is_object()) continue;
        const json id = answer.value("id", json());
        if (answer.contains("error")) {
            const json& e = answer["error"];
            report << QStringLiteral("Answer ") + q(id.dump()) + QStringLiteral(": ") +
                          (e.is_object() ? text_of(e, "message") : q(e.dump()));
            continue;
        }
        const json result = answer.value("result", json::object());
        if (id == 1) {
            const json info = result.is_object() ? result.value("serverInfo", json::object()) : json::object();
            report << QStringLiteral("Orvane answered: ") + text_of(info, "name") + QLatin1Char(' ') +
                          text_of(info, "version");
            answered = true;
        } else if (id == 2) {
            QStringList names;
            const json tools = result.is_object() ? result.value("tools", json::array()) : json::array();
            if (tools.is_array())
                for (const json& t : tools)
                    if (t.is_object()) names << text_of(t, "name");
            report << QStringLiteral("The pretend app's key sees %1 tools: ").arg(names.size()) +
                          names.join(QStringLiteral(", "));
            answered = true;
        }
    }
    // The bridge's own error answers are not Orvane answering.
    if (!answered) report << QString::fromLatin1(NO_ANSWER_CAME_BACK);
    return {QStringLiteral("Claude Desktop bridge"), report.join(QLatin1Char('\n')), !answered};
}

}  // namespace

void dev_check_bridge(const BridgeCheck& check, QObject* context, DevResultDone done) {
    const QString title = QStringLiteral("Bridge");
    std::string key;
    try {
        if (!check.pretend_key) throw std::runtime_error("no planning side");
        key = check.pretend_key();
        if (key.empty()) throw std::runtime_error("its key cannot be read");
    } catch (...) {
        const DevResult failed{title, QStringLiteral("No pretend app: ") + failure_text(std::current_exception()), true};
        on_gui_while(QPointer<QObject>(context), [done, failed] { done(failed); });
        return;
    }

    BridgeRun run;
    run.program = q(check.command.command);
    for (const std::string& a : check.command.args) run.args << q(a);
    run.env = QProcessEnvironment::systemEnvironment();
    run.env.insert(QString::fromLatin1(agent::ENV_TOKEN), q(key));
    run.env.insert(QString::fromLatin1(agent::ENV_PORT), QString::number(check.port));
    run.timeout = check.timeout;
    const json initialize{{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "initialize"},
                          {"params",
                           {{"protocolVersion", "2025-06-18"},
                            {"capabilities", json::object()},
                            {"clientInfo", {{"name", "dev-check"}, {"version", "1"}}}}}};
    const json initialized{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}};
    const json list{{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/list"}};
    for (const json& m : {initialize, initialized, list}) run.input += QByteArray::fromStdString(m.dump() + "\n");

    // The bridge talks to this very program's server, whose tools may hop
    // onto the GUI thread: it runs on a thread of its own.
    auto* thread = QThread::create([run, alive = QPointer<QObject>(context), done]() mutable {
        run.run();
        on_gui_while(alive, [done, result = bridge_report(run)] { done(result); });
    });
    workers::hold(thread, "bridge-check");
    thread->start();
}

}  // namespace orvane::gui::agent_settings
