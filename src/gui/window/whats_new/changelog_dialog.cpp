#include "gui/window/whats_new/changelog_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/shown_once_settings.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::whats_new {

namespace tk = orvane::gui::theme;

namespace {

QString dialog_qss() {
    return QStringLiteral(
               "QLabel#changelogKicker { color: %1; font-size: 11px; font-weight: 700; letter-spacing: 1.5px; }\n"
               "QLabel#changelogHeading { color: %2; font-size: 22px; font-weight: 700; letter-spacing: -0.3px; "
               "padding-bottom: 8px; }\n"
               "QLabel#changelogVersion { color: %3; font-size: 15px; font-weight: 600; padding-top: 16px; }\n"
               "QLabel#changelogLead { color: %2; font-size: 14px; }\n"
               "QLabel#changelogSection { color: %3; font-size: 11px; font-weight: 700; letter-spacing: 1.5px; "
               "padding-top: 12px; }\n"
               "QLabel#changelogMovedFrom { color: %2; font-size: 14px; font-weight: 700; }\n"
               "QLabel#changelogMovedTo { color: %4; font-size: 14px; }\n"
               "QLabel#changelogItem { color: %4; font-size: 14px; padding-left: 8px; }\n"
               "QScrollArea#changelogScroll, QWidget#changelogContent { background: transparent; border: none; }\n")
        .arg(tk::TEXT_BRAND(), QString::fromLatin1(tk::TEXT_PRIMARY), tk::TEXT_BRAND_SOFT(),
             QString::fromLatin1(tk::TEXT_SECONDARY));
}

QLabel* label(const QString& object_name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(object_name);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Rich text at a line height of 1.6; `html` is built by our own code only.
QString spaced(const QString& html) {
    return QStringLiteral("<div style=\"line-height: 160%; white-space: pre-wrap;\">") + html +
           QStringLiteral("</div>");
}

QLabel* bullet(const QString& text, QWidget* parent) {
    QLabel* l = label(QStringLiteral("changelogItem"), parent);
    l->setTextFormat(Qt::RichText);
    l->setText(spaced(QStringLiteral("\u2022  ") + bullet_html(text)));
    return l;
}

QString heading_of(const ChangelogEntry& entry) {
    return QStringLiteral("v") + entry.version + QStringLiteral(": ") + entry.title;
}

}  // namespace

ChangelogDialog::ChangelogDialog(std::vector<ChangelogEntry> entries, QWidget* parent)
    : QDialog(parent), entries_(std::move(entries)) {
    setObjectName(QStringLiteral("changelogDialog"));
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    setModal(false);
    setMinimumSize(kMinWidth, kMinHeight);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(16);

    QLabel* kicker = label(QStringLiteral("changelogKicker"), this);
    kicker->setText(QString::fromUtf8(kKicker));
    col->addWidget(kicker);

    heading_ = label(QStringLiteral("changelogHeading"), this);
    heading_->setText(entries_.empty() ? QString::fromUtf8(kUpToDate) : heading_of(entries_.front()));
    col->addWidget(heading_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("changelogScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("changelogContent"));
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 12, 0);
    inner->setSpacing(16);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) {
            QLabel* line = label(QStringLiteral("changelogVersion"), content);
            line->setText(heading_of(entries_[i]));
            inner->addWidget(line);
        }
        inner->addWidget(entry_body(entries_[i], content));
    }
    inner->addStretch(1);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    col->addWidget(scroll_, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addStretch(1);
    got_it_ = new QPushButton(QString::fromUtf8(kGotIt), this);
    got_it_->setObjectName(QStringLiteral("primaryBtn"));
    got_it_->setCursor(Qt::PointingHandCursor);
    got_it_->setMinimumHeight(36);
    got_it_->setDefault(true);
    controls::fit_button(got_it_, 96);
    footer->addWidget(got_it_);
    col->addLayout(footer);
    connect(got_it_, &QPushButton::clicked, this, &QDialog::accept);

    tk::palettes::set_stylesheet(this, dialog_qss());

    if (!entries_.empty() && !entries_.front().sections.empty()) {
        try {
            controls::open_within_a_laptop(this, kSectionedWidth, kSectionedHeight);
        } catch (...) {
            resize(kSectionedWidth, kSectionedFallbackHeight);
        }
    }
}

QWidget* ChangelogDialog::entry_body(const ChangelogEntry& entry, QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("changelogEntry"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    if (!entry.lead.trimmed().isEmpty()) {
        QLabel* lead = label(QStringLiteral("changelogLead"), body);
        lead->setTextFormat(Qt::RichText);
        lead->setText(spaced(entry.lead.toHtmlEscaped()));
        col->addWidget(lead);
    }
    if (entry.sections.empty()) {
        for (const QString& text : entry.highlights) col->addWidget(bullet(text, body));
        return body;
    }
    for (const ChangelogSection& section : entry.sections) {
        QLabel* name = label(QStringLiteral("changelogSection"), body);
        name->setText(section.label.toUpper());
        col->addWidget(name);
        if (!section.moved.empty()) {
            auto* grid = new QGridLayout;
            grid->setContentsMargins(8, 0, 0, 0);
            grid->setHorizontalSpacing(16);
            grid->setVerticalSpacing(8);
            grid->setColumnStretch(1, 1);
            int row = 0;
            for (const auto& [from, to] : section.moved) {
                QLabel* old_name = label(QStringLiteral("changelogMovedFrom"), body);
                old_name->setText(from);
                old_name->setMinimumWidth(130);
                old_name->setMaximumWidth(170);
                old_name->setAlignment(Qt::AlignTop | Qt::AlignLeft);
                QLabel* now = label(QStringLiteral("changelogMovedTo"), body);
                now->setText(to);
                now->setAlignment(Qt::AlignTop | Qt::AlignLeft);
                grid->addWidget(old_name, row, 0, Qt::AlignTop | Qt::AlignLeft);
                grid->addWidget(now, row, 1, Qt::AlignTop);
                ++row;
            }
            col->addLayout(grid);
        }
        for (const QString& text : section.items) col->addWidget(bullet(text, body));
    }
    return body;
}

bool maybe_show_changelog(QWidget* parent, ConfigManager* config, const QString& current_version, bool first_run) {
    if (first_run) {
        // The notes are written for someone coming from an older version:
        // a new install only records where it starts.
        try {
            if (config) settings::last_changelog_seen_version.set(*config, current_version.toStdString());
        } catch (const std::exception& e) {
            log::warningf("What's new: the seen version could not be stored: %s", e.what());
        }
        return false;
    }
    QString seen;
    try {
        if (config) seen = QString::fromStdString(settings::last_changelog_seen_version.get(*config)).trimmed();
    } catch (...) {
        seen.clear();
    }
    std::vector<ChangelogEntry> entries = get_unseen_entries(current_version, seen);
    if (entries.empty()) return false;

    auto* dialog = new ChangelogDialog(std::move(entries), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    log::infof("What's new shown: %s (%d entries)", dialog->heading()->text().toStdString(),
               static_cast<int>(dialog->entries().size()));
    // Stored at once, before anything is read: a second call in this run
    // finds nothing new.  A failure leaves the notes for the next start.
    try {
        if (config) settings::last_changelog_seen_version.set(*config, current_version.toStdString());
    } catch (const std::exception& e) {
        log::warningf("What's new: the seen version could not be stored: %s", e.what());
    }
    return true;
}

ChangelogDialog* show_newest_entry(QWidget* parent) {
    std::vector<ChangelogEntry> newest;
    if (!CHANGELOG().empty()) newest.push_back(CHANGELOG().front());
    auto* dialog = new ChangelogDialog(std::move(newest), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    return dialog;
}

}  // namespace orvane::gui::whats_new
