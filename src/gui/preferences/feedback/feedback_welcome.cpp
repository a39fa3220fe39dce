#include "gui/preferences/feedback/feedback_welcome.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/feedback_welcome_settings.h"
#include "core/log.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::feedback::welcome {

namespace tk = theme;

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }

QLabel* label(const char* text, const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(QString::fromUtf8(text));
    l->setObjectName(L(name));
    l->setWordWrap(true);
    return l;
}

QString note_qss() {
    QString q;
    q += QStringLiteral("QLabel#fwHeadline { color: %1; font-size: %2px; font-weight: 800; }\n")
             .arg(L(tk::TEXT_PRIMARY))
             .arg(HEADLINE_PX);
    q += QStringLiteral("QLabel#fwSubhead { color: %1; font-size: %2px; font-weight: 600; }\n")
             .arg(tk::BRAND_TEAL())
             .arg(SUBHEAD_PX);
    q += QStringLiteral("QLabel#fwBody { color: %1; font-size: %2px; }\n").arg(L(tk::TEXT_SECONDARY)).arg(BODY_PX);
    q += QStringLiteral("QLabel#fwSignature { color: %1; font-size: %2px; font-weight: 600; }\n")
             .arg(L(tk::TEXT_PRIMARY))
             .arg(BODY_PX);
    q += surfaces::panel_button_qss(QStringLiteral("#fwPrimary"), QStringLiteral("#fwGhost"));
    return q;
}

// A paragraph at 1.6 line height: rich text built from escaped plain text.
QLabel* paragraph(const char* text, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("fwBody"));
    l->setTextFormat(Qt::RichText);
    l->setText(QStringLiteral("<p style=\"line-height: 160%;\">%1</p>").arg(QString::fromUtf8(text).toHtmlEscaped()));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

QStringList copy_lines() {
    QStringList lines;
    for (const char* t : {TITLE, HEADLINE, SUBHEAD, BODY, BODY_2, SIGNATURE, BUTTON}) lines << QString::fromUtf8(t);
    return lines;
}

FeedbackWelcomeDialog::FeedbackWelcomeDialog(QWidget* parent)
    : PanelDialog(L(TITLE), {.parent = parent, .card_width = CARD_WIDTH, .modal = true}) {
    setObjectName(QStringLiteral("feedbackWelcome"));
    add_card_qss(note_qss());
    body()->setSpacing(tk::SPACE_4);
    body()->addWidget(label(HEADLINE, "fwHeadline", this));
    body()->addWidget(label(SUBHEAD, "fwSubhead", this));
    body()->addWidget(paragraph(BODY, this));
    body()->addWidget(paragraph(BODY_2, this));
    body()->addWidget(label(SIGNATURE, "fwSignature", this));
    ok_ = new QPushButton(QString::fromUtf8(BUTTON), this);
    ok_->setObjectName(QStringLiteral("fwPrimary"));
    ok_->setCursor(Qt::PointingHandCursor);
    ok_->setDefault(true);
    footer()->addStretch(1);
    footer()->addWidget(ok_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

bool already_shown(const ConfigManager& config) {
    try {
        return settings::feedback_welcome_shown.get(config);
    } catch (...) {
        return false;
    }
}

bool should_show(const ConfigManager& config, bool fresh_install) {
    return fresh_install && !already_shown(config);
}

void mark_shown(ConfigManager& config) {
    try {
        settings::feedback_welcome_shown.set(config, true);
    } catch (...) {
        log::infof("feedback welcome: could not save the shown flag (%s)", caught_kind());
    }
}

void reset(ConfigManager& config) {
    try {
        settings::feedback_welcome_shown.set(config, false);
    } catch (...) {
        log_caught("feedback welcome reset");
    }
}

bool maybe_show(QWidget* parent, ConfigManager* config, bool fresh_install, bool force, const Runner& run) {
    try {
        if (!force && !(config && should_show(*config, fresh_install))) return false;
        try {
            FeedbackWelcomeDialog note(parent);
            run(note);
        } catch (...) {
            log::warningf("feedback welcome failed (%s)", caught_kind());
            return false;
        }
        if (!force) {
            mark_shown(*config);
            log::info("feedback welcome shown on a fresh install");
        }
        return true;
    } catch (...) {
        log::warningf("feedback welcome failed (%s)", caught_kind());
        return false;
    }
}

QPointer<FeedbackWelcomeDialog> open_at_start(ConfigManager* config, bool setup_unfinished,
                                              std::function<void()> then) {
    QPointer<FeedbackWelcomeDialog> open;
    try {
        if (setup_unfinished && config && should_show(*config, true)) {
            auto* note = new FeedbackWelcomeDialog(nullptr);
            open = note;
            note->setAttribute(Qt::WA_DeleteOnClose);
            // A second Enter queued behind the first (a quick double press,
            // or a slow start) answers the note twice: what follows it, the
            // setup wizard, must still open once.
            auto answered = std::make_shared<bool>(false);
            QObject::connect(note, &QDialog::finished, note, [config, then, answered](int) {
                if (*answered) return;
                *answered = true;
                mark_shown(*config);
                log::info("feedback welcome shown on a fresh install");
                // On the loop's next turn: a note closed by a quit (the
                // windows close first) starts nothing, as the loop ends.
                if (then) QTimer::singleShot(0, QCoreApplication::instance(), then);
            });
            note->show();
            return open;
        }
    } catch (...) {
        log::warningf("feedback welcome skipped (%s)", caught_kind());
        delete open.data();
    }
    if (then) then();
    return nullptr;
}

}  // namespace orvane::gui::feedback::welcome
