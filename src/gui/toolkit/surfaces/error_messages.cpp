#include "gui/toolkit/surfaces/error_messages.h"

#include <QStringList>
#include <QUrl>
#include <vector>

#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "gui/toolkit/surfaces/system_words.h"

namespace orvane::gui {

namespace {

// How a needle is looked for: anywhere in the text, or as whole tokens
// (codes, whose digits would otherwise match inside paths and numbers).
struct Needle {
    QString text;
    bool whole_tokens = false;
};

struct Row {
    std::vector<Needle> needles;
    QString message;
};

Needle any(const char* s) { return {QString::fromUtf8(s), false}; }
Needle token(const char* s) { return {QString::fromUtf8(s), true}; }

// The text cut at blanks and the punctuation that surrounds codes in error
// texts ("[WinError 5]", "HTTP 401:", "code=429"); slashes, dots inside a
// word and underscores keep a path or a file name one token.
QStringList tokens_of(const QString& lower) {
    QStringList out;
    QString cur;
    const auto flush = [&] {
        while (!cur.isEmpty() && cur.front() == QLatin1Char('.')) cur.remove(0, 1);
        while (!cur.isEmpty() && cur.back() == QLatin1Char('.')) cur.chop(1);
        if (!cur.isEmpty()) out.push_back(cur);
        cur.clear();
    };
    static const QString cuts = QStringLiteral(",;:=()[]{}<>\"'!?#");
    for (const QChar c : lower) {
        if (c.isSpace() || cuts.contains(c)) flush();
        else cur += c;
    }
    flush();
    return out;
}

bool has_tokens(const QStringList& tokens, const QString& needle) {
    const QStringList want = needle.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (want.isEmpty() || want.size() > tokens.size()) return false;
    for (qsizetype i = 0; i + want.size() <= tokens.size(); ++i) {
        bool all = true;
        for (qsizetype j = 0; j < want.size() && all; ++j) all = tokens[i + j] == want[j];
        if (all) return true;
    }
    return false;
}

// The hosted backend's domain suffix (its last two labels) and its service
// label (the first), as lower-case words; none for an address by number.
std::vector<QString> host_words(const ConfigManager* config) {
    std::string address = settings::hosted_backend_url.default_value();
    try {
        if (config) {
            const std::string s = trim(settings::hosted_backend_url.get(*config));
            if (!s.empty()) address = s;
        }
    } catch (...) {
        // The built-in address stands.
    }
    const QString host = QUrl(QString::fromStdString(address)).host().toLower();
    std::vector<QString> words;
    const QStringList labels = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.size() < 2) return words;
    bool numeric = true;
    for (const QString& l : labels) {
        bool ok = false;
        l.toInt(&ok);
        numeric = numeric && ok;
    }
    if (numeric) return words;
    words.push_back(labels[labels.size() - 2] + QLatin1Char('.') + labels.back());
    if (labels.size() > 2) words.push_back(labels.front());
    return words;
}

bool nudges_wait_on_servers(const ConfigManager* config) {
    if (!config) return false;
    try {
        const std::string mode = trim(settings::auth_mode.get(*config));
        return mode.empty() || mode == "hosted";
    } catch (...) {
        return false;
    }
}

std::vector<Row> rows_for(const ConfigManager* config) {
    // The sentences that name Windows, its Explorer and its preview pane
    // have their own words on other systems.
    const bool windows = windows_system();
    std::vector<Row> rows;
    rows.push_back({{any("permission denied"), token("winerror 5"), any("access is denied")},
                    windows ? QStringLiteral("Windows blocked the {context}.  That location is read-only or in use by "
                                             "another program.  Try picking a different folder (your Documents or "
                                             "Desktop usually works) or close anything that might have the file open.")
                            : QStringLiteral("The system refused the {context}: you may not write to that location, "
                                             "or it is read-only.  Try picking a different folder (your Documents or "
                                             "Desktop usually works).")});
    rows.push_back({{any("no such file"), any("cannot find the file"), token("winerror 2"), any("file not found")},
                    QStringLiteral("That file or folder isn't there anymore.  It may have been moved or deleted since "
                                   "Orvane last looked.  Try the {context} again, or pick a different location.")});
    rows.push_back({{any("no space left"), any("disk full"), token("winerror 112"), any("not enough space")},
                    QStringLiteral("Your drive is full.  Free up some space and try the {context} again.")});
    rows.push_back({{any("read-only"), any("readonly")},
                    windows ? QString::fromUtf8("That file is read-only.  Right-click it in Explorer \u2192 Properties "
                                                "\u2192 uncheck Read-only, then try the {context} again.")
                            : QStringLiteral("That file is read-only.  Allow writing to it in your file manager "
                                             "(Properties, Permissions), then try the {context} again.")});
    rows.push_back({{any("being used by another process"), token("winerror 32"), any("file is in use"),
                     any("sharing violation")},
                    windows ? QStringLiteral("Another program has that file open right now.  Close it (check your "
                                             "text editor and any open File Explorer preview pane) and try the "
                                             "{context} again.")
                            : QStringLiteral("Another program has that file open right now.  Close it (check your "
                                             "text editor) and try the {context} again.")});
    // The nudges wait for the servers only where the companion's model is
    // reached through them: said for a caller that hands the configuration
    // of a hosted companion, never for a box about something else (signing
    // in, sending feedback), where it would not be true.
    Row outage{{any("upstream_unreachable"), any("upstream_error"), any("bad gateway"), any("service unavailable"),
                token("502"), token("503"), token("504")},
               nudges_wait_on_servers(config)
                   ? QStringLiteral("Orvane's servers can't be reached right now.  You might be offline, or it's a "
                                    "brief outage on Orvane's end.  Your nudges are paused until they are back, and "
                                    "nothing you've done is lost.")
                   : QString::fromUtf8(kServersOutage)};
    for (const QString& w : host_words(config)) outage.needles.push_back({w, false});
    rows.push_back(std::move(outage));
    rows.push_back({{any("no api key")},
                    QStringLiteral("Claude can't be reached without an Anthropic API key.  Add one in Settings, "
                                   "Account, Anthropic API key.")});
    rows.push_back({{any("sign in to orvane")}, QString::fromLatin1(kSignInSentence)});
    rows.push_back({{any("invalid_api_key"), any("invalid x-api-key"), token("401"), any("authentication")},
                    QStringLiteral("Your sign-in was rejected.  Check the Account tab and sign in again (or, if you "
                                   "use your own Anthropic key, double-check it in Settings, Account).")});
    rows.push_back({{any("rate limit"), token("429"), any("overloaded")},
                    QStringLiteral("Anthropic is throttling or overloaded right now.  Wait a few seconds and try "
                                   "again.")});
    rows.push_back({{any("connection error"), any("getaddrinfo failed"), any("name or service not known"),
                     any("max retries"), any("timed out"), any("could not resolve host"),
                     any("couldn't resolve host"), any("failed to connect"), any("couldn't connect"),
                     any("connection refused"), any("network is unreachable")},
                    QStringLiteral("Can't reach the internet.  Check your connection and try the {context} again.")});
    rows.push_back({{any("credit balance"), any("billing")},
                    QStringLiteral("Your Anthropic account is out of credits.  Top up at ") +
                        QString::fromLatin1(kBillingConsoleUrl) + QStringLiteral(" and try again.")});
    return rows;
}

const QString kDataFile = QStringLiteral(
    "That data file couldn't be read.  It looks corrupt or incomplete.  If you keep seeing this, try Settings, "
    "Privacy & data, Backup & restore, Restore from backup.");

// A data file that could not be read: a decoder's own words, or "json"
// together with a word of parsing, so a failure that merely names a .json
// file is not taken for a corrupt one.
bool data_file_unreadable(const QString& lower) {
    if (lower.contains(QLatin1String("expecting value")) || lower.contains(QLatin1String("decode"))) return true;
    if (!lower.contains(QLatin1String("json"))) return false;
    for (const char* w : {"parse", "invalid", "corrupt"})
        if (lower.contains(QLatin1String(w))) return true;
    return false;
}

QString fallback_for(const QString& context) {
    if (context == QLatin1String("save"))
        return QStringLiteral("Couldn't save that.  Try a different folder or filename; sometimes special characters "
                              "or very long paths cause this.");
    if (context == QLatin1String("export"))
        return QStringLiteral("That export didn't finish.  Try picking a different folder, or check that your "
                              "Downloads folder isn't full.");
    if (context == QLatin1String("open"))
        return QStringLiteral("Couldn't open that.  The file may have been moved, or you might not have permission to "
                              "view it.");
    if (context == QLatin1String("load"))
        return QStringLiteral("Couldn't load that.  The file may be missing, corrupt, or in use by another program.");
    if (context == QLatin1String("delete"))
        return QStringLiteral("Couldn't delete that.  Try closing any program that might have it open and try again.");
    return QStringLiteral("Something didn't work as expected.  Try again in a few seconds; if it keeps happening, "
                          "restart Orvane.");
}

}  // namespace

QString friendly_error(const QString& raw, const QString& context, const ConfigManager* config) {
    const QString text = raw.trimmed();
    const QString lower = text.toLower();
    const QString ctx = context.trimmed().toLower();
    const QString ctx_word = ctx.isEmpty() ? QStringLiteral("operation") : ctx;
    const QStringList tokens = tokens_of(lower);
    for (const Row& row : rows_for(config)) {
        for (const Needle& n : row.needles) {
            const bool hit = n.whole_tokens ? has_tokens(tokens, n.text) : lower.contains(n.text);
            if (!hit) continue;
            QString message = row.message;
            return message.replace(QStringLiteral("{context}"), ctx_word);
        }
    }
    if (data_file_unreadable(lower)) return kDataFile;
    const QString fallback = fallback_for(ctx);
    const bool details = !text.isEmpty() && text.size() < 120 && !text.contains(QLatin1Char('\n')) &&
                         !text.contains(QLatin1Char('\r')) && !lower.contains(QLatin1String("traceback")) &&
                         !lower.contains(QLatin1String("winerror"));
    if (!details) return fallback;
    return fallback + QStringLiteral("\n\n(Details: ") + text + QLatin1Char(')');
}

QString friendly_error(const std::exception& failure, const QString& context, const ConfigManager* config) {
    return friendly_error(QString::fromUtf8(failure.what()), context, config);
}

}  // namespace orvane::gui
