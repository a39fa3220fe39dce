#include "gui/flashcards/learning/find_deck_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "data/deck_package.h"
#include "data/learning_store.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/flashcards/learning/card_parts.h"
#include "gui/flashcards/learning/deck_import.h"

namespace orvane::gui::learning {

namespace {

constexpr char kSearchHost[] = "https://ankiweb.net/shared/decks?search=";
constexpr char kIntro[] =
    "Search AnkiWeb's community shared decks for your topic, download one, and Orvane imports it for you.  These "
    "are community decks: quality varies, so skim before you commit.";
constexpr char kPlaceholder[] = "e.g. \u201cSpanish travel phrases\u201d or \u201cthe Krebs cycle\u201d";
constexpr char kTypeFirst[] = "Type a topic first.";
constexpr char kOpened[] =
    "Opened AnkiWeb in your browser.  Pick a deck \u2192 Download \u2192 Orvane spots the file in your Downloads "
    "folder.  (Or choose it manually.)";
// No browser took the address: the person copies it into one.
constexpr char kNotOpened[] =
    "No web browser could be opened on this computer.  Copy this address into a browser, pick a deck \u2192 "
    "Download, and Orvane spots the file in your Downloads folder:\n%1";
constexpr char kFound[] = "Found \u201c%1\u201d.  Import it?";
constexpr char kChoose[] = "Choose the file I downloaded\u2026";

}  // namespace

QString downloads_dir() {
    const QString home = QDir::homePath();
    const QString downloads = home + QStringLiteral("/Downloads");
    return QFileInfo(downloads).isDir() ? downloads : home;
}

std::string deck_search_url(const QString& topic) {
    // An HTML form value: unreserved characters as they are, blanks as
    // plus signs, every other byte percent-encoded.
    const QByteArray bytes = topic.toUtf8();
    std::string out = kSearchHost;
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '_' || c == '.' || c == '-' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<QString> find_recent_apkg(double since, const QString& folder) {
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) return std::nullopt;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    std::optional<QString> best;
    double best_time = 0.0;
    for (const QFileInfo& info : entries) {
        if (!info.fileName().endsWith(QStringLiteral(".apkg"), Qt::CaseInsensitive)) continue;
        const QDateTime modified = info.lastModified();
        if (!modified.isValid()) continue;
        const double t = static_cast<double>(modified.toMSecsSinceEpoch()) / 1000.0;
        if (t <= since - 2.0) continue;
        if (!best || t > best_time) {
            best = info.absoluteFilePath();
            best_time = t;
        }
    }
    return best;
}

FindDeckDialog::FindDeckDialog(controls::UiPorts& ui, LearningStore* store, std::function<void()> on_imported,
                               QWidget* parent)
    : QDialog(parent), watch_folder(downloads_dir()), ui_(ui), store_(store), on_imported_(std::move(on_imported)) {
    setWindowTitle(QString::fromUtf8(kFindDeckTitle));
    setModal(true);
    setObjectName(QStringLiteral("findDeck"));
    setMinimumWidth(520);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(12);
    auto* title = new QLabel(QString::fromUtf8(kFindDeckTitle), this);
    title->setObjectName(QStringLiteral("findDeckTitle"));
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    col->addWidget(title);
    auto* intro = new QLabel(QString::fromUtf8(kIntro), this);
    intro->setWordWrap(true);
    col->addWidget(intro);

    auto* row = new QHBoxLayout();
    topic_ = new QLineEdit(this);
    topic_->setPlaceholderText(QString::fromUtf8(kPlaceholder));
    search_button_ = new QPushButton(QStringLiteral("Search AnkiWeb"), this);
    // Enter in the field searches once and presses no button.
    search_button_->setAutoDefault(false);
    row->addWidget(topic_, 1);
    row->addWidget(search_button_);
    col->addLayout(row);

    status_ = new QLabel(this);
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setObjectName(QStringLiteral("findDeckStatus"));
    col->addWidget(status_);
    col->addStretch(1);

    auto* footer = new QHBoxLayout();
    choose_button_ = new QPushButton(QString::fromUtf8(kChoose), this);
    choose_button_->setAutoDefault(false);
    choose_button_->hide();
    import_button_ = new QPushButton(QStringLiteral("Import"), this);
    import_button_->setAutoDefault(false);
    import_button_->setEnabled(false);
    close_button_ = new QPushButton(QStringLiteral("Close"), this);
    close_button_->setAutoDefault(false);
    footer->addWidget(choose_button_);
    footer->addStretch(1);
    footer->addWidget(import_button_);
    footer->addWidget(close_button_);
    col->addLayout(footer);

    watch_ = new QTimer(this);
    watch_->setInterval(kFindDeckWatchMs);
    connect(watch_, &QTimer::timeout, this, &FindDeckDialog::watch_tick);
    connect(topic_, &QLineEdit::returnPressed, this, &FindDeckDialog::search);
    connect(search_button_, &QPushButton::clicked, this, &FindDeckDialog::search);
    connect(choose_button_, &QPushButton::clicked, this, &FindDeckDialog::choose_by_hand);
    connect(import_button_, &QPushButton::clicked, this, &FindDeckDialog::import_found);
    connect(close_button_, &QPushButton::clicked, this, &QDialog::reject);
    controls::floor_at_its_own_text(this);
}

FindDeckDialog::~FindDeckDialog() = default;

bool FindDeckDialog::watching() const { return watch_->isActive(); }

void FindDeckDialog::search() {
    const QString topic = topic_->text().trimmed();
    if (topic.isEmpty()) {
        status_->setText(QString::fromUtf8(kTypeFirst));
        return;
    }
    std::string why;
    const std::string address = deck_search_url(topic);
    const bool opened = ui_.open_link(address, &why);
    if (!opened) log::warningf("find a deck: browser not opened: %s", why.c_str());
    search_start_ = orvane::now();
    found_.clear();
    import_button_->setEnabled(false);
    choose_button_->show();
    // Only a browser that really started is said to have opened; without
    // one the address is shown to copy, and the watch still waits for the
    // file a browser elsewhere may bring.
    status_->setTextInteractionFlags(opened ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
    status_->setText(opened ? QString::fromUtf8(kOpened) : QString::fromUtf8(kNotOpened).arg(QString::fromStdString(address)));
    // The longer sentence (and its address) needs room the first one did not.
    controls::floor_at_its_own_text(this);
    if (height() < minimumHeight()) resize(width(), minimumHeight());
    watch_->start();
}

void FindDeckDialog::watch_tick() {
    if (!found_.isEmpty()) return;
    if (const auto path = find_recent_apkg(search_start_, watch_folder)) offer(*path);
}

void FindDeckDialog::offer(const QString& path) {
    found_ = path;
    watch_->stop();
    status_->setText(QString::fromUtf8(kFound).arg(QFileInfo(path).fileName()));
    import_button_->setEnabled(true);
}

void FindDeckDialog::choose_by_hand() {
    const QString path =
        ui_.open_file(this, QStringLiteral("Choose deck"), watch_folder, QString::fromUtf8(kImportFilter));
    if (!path.isEmpty()) offer(path);
}

void FindDeckDialog::import_found() {
    if (found_.isEmpty() || !store_) return;
    // A failed import stays open on the same file for another try.
    if (import_deck_file(ui_, this, *store_, found_, {}, kFindDeckNoCards) < 0) return;
    if (on_imported_) {
        try {
            on_imported_();
        } catch (const std::exception&) {
            log_caught("find a deck: after import");
        }
    }
    accept();
}

void FindDeckDialog::done(int result) {
    // However the dialog closes, nothing watches any more.
    watch_->stop();
    QDialog::done(result);
}

}  // namespace orvane::gui::learning
