#include "gui/preferences/settings/account_about.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/credential_service.h"
#include "core/credentials.h"
#include "core/outside_page_settings.h"
#include "core/settings.h"
#include "core/text.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/theme/palettes.h"
#include "monitor/privacy.h"
#include "orvane_version.h"

namespace orvane::gui::settings_page {

namespace {

using surfaces::CollapsibleSection;

constexpr char kAboutMutedStyle[] = "QLabel { color: #A7ADB8; background: transparent; }";
constexpr char kVersionStyle[] =
    "QLabel { font-size: 13px; padding-top: 4px; padding-bottom: 4px; background: transparent; }";
constexpr char kFeedbackAskStyle[] =
    "QLabel { color: #A7ADB8; font-size: 12px; background: transparent; padding-top: 6px; padding-bottom: 2px; }";

QLabel* about_muted(const QString& text, Qt::TextFormat format = Qt::PlainText) {
    auto* l = new QLabel(text);
    l->setTextFormat(format);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    theme::palettes::set_stylesheet(l, QString::fromLatin1(kAboutMutedStyle));
    return l;
}

QPushButton* make_button(const QString& text, bool secondary) {
    auto* b = new QPushButton(text);
    if (secondary) {
        b->setProperty("secondary", true);
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A button over a handler of the window; disabled while there is none.
QPushButton* handler_button(const QString& text, bool secondary, const std::function<void()>& handler, QObject* context,
                            const char* what) {
    QPushButton* b = make_button(text, secondary);
    b->setEnabled(static_cast<bool>(handler));
    if (handler)
        QObject::connect(b, &QPushButton::clicked, context, [handler, what] {
            try {
                handler();
            } catch (const std::exception&) {
                log_caught(what);
            }
        });
    return b;
}

}  // namespace

QString credential_store_words() { return credential_store_name(); }

QString about_description(const ConfigManager* config) {
    std::string privacy;
    std::string auth;
    try {
        if (config) {
            privacy = trim(settings::privacy_mode.get(*config));
            auth = trim(settings::auth_mode.get(*config));
        }
    } catch (const std::exception&) {
        log_caught("about: description");
    }
    QString text = QString::fromLatin1(privacy == "fully_local" ? kAboutDescriptionLocal
                                       : auth == "byok"        ? kAboutDescription
                                                               : kAboutDescriptionHosted);
    // Screenshots, in the words every privacy text uses.
    if (config) {
        try {
            text += QStringLiteral("  ") + QString::fromStdString(privacy::cloud_screenshots_now(*config).now);
        } catch (const std::exception&) {
            log_caught("about: screenshots");
        }
    }
    return text;
}

QString api_key_note_html(const QString& console_url, const QString& kept_text) {
    const QString kept = kept_text.toHtmlEscaped();
    return QStringLiteral(
               "<b>Optional, for advanced users.</b>  When you are signed in you do not need a key: AI comes with "
               "signing in.  A key is only for having the model calls charged to your own Anthropic account.  %1  "
               "Don't have a key? <a href=\"%2\" style=\"color: %3;\">Get one from the Anthropic console</a>.")
        .arg(kept, console_url.toHtmlEscaped(), QString::fromLatin1(kLinkColour));
}

QString about_version_html(const QString& version) {
    return QStringLiteral("<b>Orvane</b>&nbsp;<span style=\"color: #A7ADB8;\">v%1</span>").arg(version.toHtmlEscaped());
}

QString outside_page_url(const ConfigManager* config, const settings::Setting<std::string>& page) {
    QString url;
    try {
        if (config) url = QString::fromStdString(page.get(*config)).trimmed();
    } catch (const std::exception&) {
        log_caught("an outside page's address");
    }
    return url.isEmpty() ? QString::fromStdString(page.default_value()) : url;
}

AccountAboutSettings::AccountAboutSettings(AccountAboutWindow window, QObject* parent)
    : QObject(parent), w_(std::move(window)) {}

void AccountAboutSettings::install(SettingsServices& services) {
    QPointer<AccountAboutSettings> self(this);
    services.sections[QString::fromLatin1(kApiKeyTitle)] = [self](SettingsPage& page, QWidget* p) {
        return self ? self->make_api_key_section(page, p) : nullptr;
    };
    services.sections[QString::fromLatin1(kAboutTitle)] = [self](SettingsPage& page, QWidget* p) {
        return self ? self->make_about_section(page, p) : nullptr;
    };
}

void AccountAboutSettings::open_page(const settings::Setting<std::string>& page) {
    if (!w_.open_external_url) return;
    try {
        w_.open_external_url(outside_page_url(w_.config, page));
    } catch (const std::exception&) {
        log_caught("an outside page");
    }
}

// --------------------------------------------------------- ANTHROPIC API KEY

CollapsibleSection* AccountAboutSettings::make_api_key_section(SettingsPage& page, QWidget* parent) {
    auto* section = new CollapsibleSection(
        QString::fromLatin1(kApiKeyTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    c_.key_note = about_muted(key_note_text(), Qt::RichText);
    c_.key_note->setObjectName(QStringLiteral("apiKeyNote"));
    c_.key_note->installEventFilter(this);
    // The link goes through the one outside-address opener, never straight
    // to the desktop.
    c_.key_note->setOpenExternalLinks(false);
    c_.key_note->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(c_.key_note, &QLabel::linkActivated, this, [this] { open_page(settings::api_key_console_url); });
    column->addWidget(c_.key_note);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("apiKeyInput"));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(QString::fromLatin1(kApiKeyPlaceholder));
    field->setAccessibleName(QStringLiteral("Anthropic API key"));
    c_.api_key_input = field;
    fill_key_field();
    // The keyring answers on its own thread, maybe long after the build.
    if (CredentialService* keyring = CredentialService::current()) {
        connect(keyring, &CredentialService::entry_changed, this,
                [this](const QString& service, const QString& user) {
                    if (service == QLatin1String(kVardenneService) && user == QLatin1String(kApiKeyUser))
                        on_key_answer();
                });
    }
    if (w_.autosave_api_key) {
        QPointer<SettingsPage> on(&page);
        connect(field, &QLineEdit::editingFinished, this, [this, on, field] {
            if (!on) return;
            try {
                w_.autosave_api_key(*on, field);
            } catch (const std::exception&) {
                log_caught("api key save");
            }
            // Where the key lives now: the store, or memory for this run.
            if (c_.key_note) c_.key_note->setText(key_note_text());
        });
    } else {
        field->setReadOnly(true);
    }
    row->addWidget(field, 1);
    c_.show_key = make_button(QString::fromLatin1(kShowKey), true);
    c_.show_key->setObjectName(QStringLiteral("apiKeyShow"));
    c_.show_key->setCheckable(true);
    c_.show_key->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(c_.show_key, &QPushButton::clicked, this, &AccountAboutSettings::toggle_key_shown);
    row->addWidget(c_.show_key);
    column->addLayout(row);

    section->addWidget(body);
    return section;
}

bool AccountAboutSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (c_.description && watched == c_.description.data()) c_.description->setText(about_description(w_.config));
        if (c_.key_note && watched == c_.key_note.data()) {
            c_.key_note->setText(key_note_text());
            // Said once: a later start does not say it again.
            try {
                if (w_.config && secret_lost_last_run(*w_.config, kApiKeyUser))
                    secret_loss_told(*w_.config, kApiKeyUser);
            } catch (const std::exception&) {
                log_caught("api key note: told");
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QString AccountAboutSettings::key_note_text() const {
    SecretPlace place = SecretPlace::Nowhere;
    bool lost = false;
    try {
        if (w_.config) {
            place = w_.config->api_key_place();
            lost = secret_lost_last_run(*w_.config, kApiKeyUser);
        }
    } catch (const std::exception&) {
        log_caught("api key note");
    }
    return api_key_note_html(outside_page_url(w_.config, settings::api_key_console_url),
                             secret_place_text(place, keyring_answer(), QStringLiteral("key"), lost));
}

void AccountAboutSettings::fill_key_field() {
    QLineEdit* field = c_.api_key_input;
    // What the person typed (or is typing) stands: a key read late never
    // replaces it.
    if (!field || field->isModified() || !field->text().isEmpty()) return;
    try {
        const std::string key = w_.config ? w_.config->get_api_key() : std::string();
        field->setText(QString::fromStdString(key));
    } catch (const std::exception&) {
        // Never the key itself in the log.
        log_caught("api key read");
    }
    field->setModified(false);
}

void AccountAboutSettings::on_key_answer() {
    fill_key_field();
    if (c_.key_note) c_.key_note->setText(key_note_text());
}

void AccountAboutSettings::toggle_key_shown() {
    if (!c_.api_key_input) return;
    const bool hidden = c_.api_key_input->echoMode() == QLineEdit::Password;
    c_.api_key_input->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    if (c_.show_key) c_.show_key->setChecked(hidden);
}

// ------------------------------------------------------------------ ABOUT

CollapsibleSection* AccountAboutSettings::make_about_section(SettingsPage&, QWidget* parent) {
    auto* section = new CollapsibleSection(
        QString::fromLatin1(kAboutTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    c_.version = new QLabel(about_version_html(QStringLiteral(ORVANE_VERSION)));
    c_.version->setObjectName(QStringLiteral("aboutVersion"));
    c_.version->setTextFormat(Qt::RichText);
    c_.version->setIndent(0);
    theme::palettes::set_stylesheet(c_.version, QString::fromLatin1(kVersionStyle));
    column->addWidget(c_.version);

    c_.description = about_muted(about_description(w_.config));
    c_.description->setObjectName(QStringLiteral("aboutDescription"));
    c_.description->installEventFilter(this);
    column->addWidget(c_.description);

    c_.feedback_ask = new QLabel(QString::fromLatin1(kAboutFeedbackText));
    c_.feedback_ask->setObjectName(QString::fromLatin1(kAboutFeedbackName));
    c_.feedback_ask->setTextFormat(Qt::RichText);
    c_.feedback_ask->setIndent(0);
    c_.feedback_ask->setWordWrap(true);
    theme::palettes::set_stylesheet(c_.feedback_ask, QString::fromLatin1(kFeedbackAskStyle));
    column->addWidget(c_.feedback_ask);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    c_.send_feedback =
        handler_button(QString::fromLatin1(kSendFeedback), false, w_.open_feedback_dialog, this, "about: feedback");
    c_.send_feedback->setToolTip(QString::fromLatin1(kSendFeedbackTip));
    std::function<void()> check;
    if (w_.check_for_updates) check = [this] { w_.check_for_updates(c_.check_updates); };
    c_.check_updates = handler_button(QString::fromLatin1(kCheckUpdates), true, check, this, "about: update check");
    c_.open_logs = handler_button(QString::fromLatin1(kOpenLogs), true, w_.open_logs_folder, this, "about: logs");
    for (QPushButton* b : {c_.send_feedback.data(), c_.check_updates.data(), c_.open_logs.data()}) first->addWidget(b);
    first->addStretch(1);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    c_.what_orvane_sees = handler_button(QString::fromLatin1(kWhatOrvaneSees), true, w_.show_data_transparency, this,
                                         "about: what Orvane sees");
    c_.what_orvane_sees->setToolTip(QString::fromLatin1(kWhatOrvaneSeesTip));
    const bool can_open = static_cast<bool>(w_.open_external_url);
    c_.privacy_policy = make_button(QString::fromLatin1(kPrivacyPolicy), true);
    c_.privacy_policy->setEnabled(can_open);
    connect(c_.privacy_policy, &QPushButton::clicked, this, [this] { open_page(settings::privacy_policy_url); });
    c_.terms = make_button(QString::fromLatin1(kTerms), true);
    c_.terms->setEnabled(can_open);
    connect(c_.terms, &QPushButton::clicked, this, [this] { open_page(settings::terms_url); });
    for (QPushButton* b : {c_.what_orvane_sees.data(), c_.privacy_policy.data(), c_.terms.data()}) second->addWidget(b);
    second->addStretch(1);
    column->addLayout(second);

    section->addWidget(body);
    return section;
}

}  // namespace orvane::gui::settings_page
