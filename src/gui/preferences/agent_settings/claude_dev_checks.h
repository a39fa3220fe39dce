// The developer checks of the Claude connection, each answering what the
// Developer section's result dialog shows: a title, a message and whether it
// wears the error look.  They set up Claude Desktop's lines, show the
// pretend Claude pairing card, hand the bundled extension to the Claude
// app, and run the bridge program the way Claude Desktop does against the
// running server.  They are called on the GUI thread; the bridge runs on a
// worker thread of its own (it may take up to its timeout) and answers on
// the GUI thread.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "agent/claude_desktop.h"
#include "agent/claude_extension.h"
#include "gui/preferences/consent_dialog/consent_dialog.h"

class QObject;
class QWidget;

namespace orvane::agent {
class PairingDesk;
}

namespace orvane::gui::agent_settings {

// What the Developer section's result dialog shows.
struct DevResult {
    QString title;
    QString message;
    bool error = false;
};

// The install id and label of the pretend Claude pairing request.
inline constexpr char DEV_PAIR_INSTALL_ID[] = "devclaudepair0001";
inline constexpr char DEV_PAIR_LABEL[] = "claude-ai";
inline constexpr std::chrono::seconds BRIDGE_CHECK_TIMEOUT{25};
inline constexpr char NO_ANSWER_CAME_BACK[] = "No answer came back. Is agent access switched on?";

// "Claude Desktop: set up and show the lines".  `setup` is the card's Set up
// Claude Desktop (the lines, or empty when no key could be made);
// `settings_path` is Claude Desktop's settings file.  Nothing is written.
DevResult dev_claude_desktop_lines(const std::function<QString()>& setup, const QString& settings_path);

// "Claude: simulate Claude asking to pair": the Claude card for a pretend
// request, put through `show` (the agent access section's consent sheet).
// No request reaches the desk, nothing is connected and no key is made.
using ConsentPresenter = std::function<bool(const consent_dialog::ConsentAsk&)>;
DevResult dev_claude_pair_card(agent::PairingDesk& desk, int port, const ConsentPresenter& show);

// "Claude: open the bundled extension": the bundle handed to the Claude app;
// the outcome goes to `outcome` (for Show the file) when given.  Every step
// of `steps` is given (the card's own).
DevResult dev_claude_open_bundle(agent::claude_extension::Outcome* outcome,
                                 const agent::claude_extension::HandOverSteps& steps);

// "Claude Desktop: check the bridge".
struct BridgeCheck {
    // The pretend planning app's key; throws when it cannot be had.
    std::function<std::string()> pretend_key;
    agent::BridgeCommand command;
    int port = 0;
    std::chrono::milliseconds timeout = BRIDGE_CHECK_TIMEOUT;
};
// `done` runs on the GUI thread once the bridge answered, failed or timed
// out, unless `context` went first.
using DevResultDone = std::function<void(DevResult)>;
void dev_check_bridge(const BridgeCheck& check, QObject* context, DevResultDone done);

}  // namespace orvane::gui::agent_settings
