// The maker's surveys on the backend: the strict vetting of what the server
// sends (a survey that is wrong anywhere is dropped whole), the answers
// worth sending, the two routes, and the words the bell shows for a
// survey's length.  The program knows three kinds of question (free text,
// one of a few choices, a rating from 1 to 5) and nothing else.
//
// Best effort: nothing here throws.  Answers never reach a log line; a
// line carries the survey's id at most.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::survey {

inline constexpr char TEXT[] = "text";
inline constexpr char CHOICE[] = "choice";
inline constexpr char RATING[] = "rating";
inline constexpr int RATING_MIN = 1;
inline constexpr int RATING_MAX = 5;
inline constexpr int MAX_ID = 40;
inline constexpr int MAX_TITLE = 200;
inline constexpr int MAX_INTRO = 1000;
inline constexpr int MAX_PROMPT = 300;
inline constexpr int MAX_QUESTIONS = 12;
inline constexpr int MIN_CHOICES = 2;
inline constexpr int MAX_CHOICES = 8;
inline constexpr int MAX_CHOICE_LEN = 80;
inline constexpr int MAX_TEXT_ANSWER = 2000;
inline constexpr int MAX_LABEL = 40;
inline constexpr int MAX_TYPE = 16;
inline constexpr int MAX_APP_VERSION = 50;
inline constexpr int TIMEOUT_MS = 8000;
inline constexpr char LIST_ROUTE[] = "/v1/surveys";
inline constexpr char RESPOND_ROUTE[] = "/v1/surveys/respond";

// A vetted id (trimmed, cut to 40, lower-cased, a letter or digit then
// letters, digits, "_" or "-"), or empty when the value does not make one.
std::string clean_id(const json& value);

// {id, type, prompt, choices (choice only), low_label / high_label (rating,
// only when not empty)}, or nothing when the question fails any rule.
std::optional<json> normalize_question(const json& raw);
// {id, title, intro, questions, created_at, answered}, or nothing.
std::optional<json> normalize_survey(const json& raw);
// The surveys of a list that pass, in order; anything but a list: [].
json normalize_surveys(const json& raw);

// The answers worth sending, in the survey's question order: a text
// trimmed (at most 2000 characters, none when empty), a choice offered
// exactly, a rating from 1 to 5.  Everything else is left out.
json clean_answers(const json& survey, const json& answers);

// GET /v1/surveys, vetted.  Nothing on a failure (no answer, an HTTP error
// status, a 404 from a backend without the route, a body that is not an
// object with a true `ok`, an empty address or token), so a failed fetch
// is never taken for "no surveys".  Logged "surveys fetch failed: ...".
std::optional<json> fetch_surveys(const std::string& backend_url, const std::string& session_token);

// POST /v1/surveys/respond {survey_id, answers, app_version (cut to 50)}.
// True when the answer is an object with a true `ok`; false for an empty
// address, token or id, and on any failure (logged "survey submit failed
// for <id>: ...").
bool submit_response(const std::string& backend_url, const std::string& session_token, const std::string& survey_id,
                     const json& answers, const std::string& app_version);

// "1 question, about a minute", "5 questions, about 2 minutes"; empty for
// a survey without questions.
std::string length_word(const json& survey);

enum class PollOutcome { NoSession, Failed, Delivered };
// One poll, blocking (a worker thread): the saved session (none: stop), the
// fetch, and the list handed to `deliver`, also when it is empty.  A fetch
// that failed delivers nothing, so the held list keeps its answered marks.
// Never throws (a failure is logged "survey poll failed: ...").
PollOutcome poll_once(ConfigManager& config, const std::function<void(const json& surveys)>& deliver);


}  // namespace orvane::survey
