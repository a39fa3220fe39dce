// The questions the dispatcher asks before a change goes ahead: turning on
// a setting that sends more data off this device, lowering a protection,
// and a change that loosens a rule when the person did not confirm the
// list.  Each is a Yes/No question with No as the default; an asker
// answers it.  The modal asker answers No without a screen (offscreen) and
// on any failure, so nothing is loosened silently.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "core/json.h"

class QWidget;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::controls {
class MessageDialog;
class UiPorts;
}

namespace orvane::gui::companion {

struct Question {
    QString title;
    QString text;
};
// True only for Yes.
using Asker = std::function<bool(const Question&)>;

// A modal question on `parent` with Yes and No, No the default, run
// through `ui` (which outlives the asker).
Asker modal_asker(controls::UiPorts& ui, QWidget* parent);
// The box that asks (not shown yet), as the modal asker runs it.
controls::MessageDialog* question_box(QWidget* parent, const Question& q);

// The question before a set_setting that needs the person's yes: a privacy
// switch turned on, a protection turned off or lowered.
Question privacy_question(const std::string& key, const json& value);
// The question before a loosening change from a source the person did not
// confirm.
Question loosening_question(const json& change, const ConfigManager* config);

inline constexpr char kPrivacyTitle[] = "Turn on a privacy setting?";
inline constexpr char kPrivacyText[] =
    "Orvane wants to turn ON \u201c%1\u201d.\n\nThis sends more of your data off this device. Allow it?";
inline constexpr char kCaptureTitle[] = "Turn off screen-capture protection?";
inline constexpr char kCaptureText[] =
    "Orvane wants to turn OFF \u201c%1\u201d.\n\nOther apps could then record or share Orvane's windows. Allow it?";
inline constexpr char kProtectionTitle[] = "Lower a protection?";
inline constexpr char kProtectionText[] =
    "Orvane wants to change \u201c%1\u201d.\n\nThis lowers a protection on this device. Allow it?";
inline constexpr char kLoosenTitle[] = "Loosen a rule?";
inline constexpr char kLoosenText[] =
    "Orvane wants to make this change:\n\n%1\n\nIt loosens one of your rules. Allow it?";

}  // namespace orvane::gui::companion
