#include "gui/preferences/sync_status_line/sync_status_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "gui/theme/palettes.h"

namespace orvane::gui::sync_status_line {

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// The label and the button share the tabs' quiet look: muted words and a
// flat accent link that greys out while it cannot be pressed.
constexpr char kLineStyle[] = "#syncStatusLine { background: transparent; }";
constexpr char kTextStyle[] = "#syncStatusLineText { color: #9aa3b2; font-size: 12px; background: transparent; }";
constexpr char kButtonStyle[] =
    "#syncStatusLineAction { background: transparent; border: none; color: #18C8C8; font-size: 12px; "
    "font-weight: 600; padding: 0px 2px 0px 2px; }"
    "#syncStatusLineAction:hover { text-decoration: underline; }"
    "#syncStatusLineAction:disabled { color: #6a727f; }";

QString plural(long long n, const char* one, const char* many) {
    return QStringLiteral("Synced %1 %2 ago").arg(n).arg(q(n == 1 ? one : many));
}

}  // namespace

QString tooltip_for(const QString& action) {
    if (action == q(ACTION_TURN_ON)) return q(TOOLTIP_TURN_ON);
    if (action == q(ACTION_SIGN_IN)) return q(TOOLTIP_SIGN_IN);
    if (action == q(ACTION_SYNC_NOW)) return q(TOOLTIP_SYNC_NOW);
    return {};
}

const QStringList& static_texts() {
    static const QStringList texts = {q(TEXT_OFF),        q(TEXT_WAITING_FOR_OKAY), q(TEXT_PAUSED),
                                      q(TEXT_SYNCING),    q(TEXT_NEVER_SYNCED),     q(TEXT_JUST_NOW),
                                      q(ACTION_TURN_ON),  q(ACTION_SIGN_IN),        q(ACTION_SYNC_NOW),
                                      q(TOOLTIP_TURN_ON), q(TOOLTIP_SIGN_IN),       q(TOOLTIP_SYNC_NOW)};
    return texts;
}

QString format_synced_ago(double last_sync_ts, double now) {
    const double delta = now - last_sync_ts;
    // A time in the future (clock skew, a restored backup) reads as just now.
    if (!std::isfinite(delta) || delta < 60.0) return q(TEXT_JUST_NOW);
    if (delta < 3600.0) return QStringLiteral("Synced %1 min ago").arg(static_cast<long long>(delta / 60.0));
    if (delta < 86400.0) return plural(static_cast<long long>(delta / 3600.0), "hour", "hours");
    return plural(static_cast<long long>(delta / 86400.0), "day", "days");
}

SyncLineStatus resolve_sync_line(const SyncLineFacts& f) {
    if (!f.sync_enabled) return {q(STATE_OFF), q(TEXT_OFF), q(ACTION_TURN_ON), true};
    if (!f.consented) return {q(STATE_OFF), q(TEXT_WAITING_FOR_OKAY), q(ACTION_TURN_ON), true};
    if (!f.session_present || f.worker_signed_out) return {q(STATE_PAUSED), q(TEXT_PAUSED), q(ACTION_SIGN_IN), true};
    if (f.syncing) return {q(STATE_SYNCING), q(TEXT_SYNCING), q(ACTION_SYNC_NOW), false};
    const double last = std::isfinite(f.last_sync_ts) ? f.last_sync_ts : 0.0;
    const QString words = last <= 0.0 ? q(TEXT_NEVER_SYNCED) : format_synced_ago(last, f.now);
    return {q(STATE_READY), words, q(ACTION_SYNC_NOW), true};
}

SyncStatusLine::SyncStatusLine(QWidget* parent, const QString& align) : QWidget(parent) {
    setObjectName(QStringLiteral("syncStatusLine"));
    setAccessibleName(QStringLiteral("Sync status"));
    setAttribute(Qt::WA_TranslucentBackground);
    theme::palettes::set_stylesheet(this, QString::fromLatin1(kLineStyle));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const bool right = align.trimmed().toLower() == QStringLiteral("right");
    if (right) row->addStretch(1);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("syncStatusLineText"));
    label_->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(label_, QString::fromLatin1(kTextStyle));
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("syncStatusLineAction"));
    button_->setFlat(true);
    button_->setCursor(Qt::PointingHandCursor);
    theme::palettes::set_stylesheet(button_, QString::fromLatin1(kButtonStyle));
    button_->setVisible(false);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    if (!right) row->addStretch(1);
    connect(button_, &QPushButton::clicked, this, &SyncStatusLine::on_click);
}

void SyncStatusLine::apply(const SyncLineStatus& status) {
    status_ = status;
    if (label_->text() != status.text) label_->setText(status.text);
    if (button_->text() != status.action) button_->setText(status.action);
    button_->setToolTip(tooltip_for(status.action));
    button_->setEnabled(status.action_enabled);
    button_->setVisible(!status.action.isEmpty());
    setAccessibleDescription(status.text);
}

QString SyncStatusLine::text() const { return label_->text(); }

void SyncStatusLine::on_click() {
    if (!status_) return;
    const QString& state = status_->state;
    if (state == q(STATE_OFF)) emit turn_on_requested();
    else if (state == q(STATE_PAUSED)) emit sign_in_requested();
    else if (state == q(STATE_READY)) emit sync_now_requested();
    // A cycle running: nothing, however the button was reached.
}

}  // namespace orvane::gui::sync_status_line
