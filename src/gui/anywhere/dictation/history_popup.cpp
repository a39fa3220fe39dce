#include "gui/anywhere/dictation/history_popup.h"

#include <QClipboard>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/time_text.h"
#include "data/dictation_history.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::dictation {

namespace {

constexpr char NOTE_TAIL[] =
    ". These stay on this computer, they are never uploaded, and anything older than 30 days is forgotten. You can "
    "switch this off under Settings, Voice input.";
constexpr char NO_PATH[] = "Kept in dictation_history.json in Orvane's data folder on this computer.";
constexpr char NO_MATCH_BODY[] = "Try a different word, or clear the search to see everything you have said.";
constexpr char EMPTY_BODY[] =
    "Tap Ctrl+Shift+Win and talk, or hold it while you talk. Any mic button in Orvane works too. What you say shows "
    "up here so you can read it back.";

QString popup_qss() {
    return QStringLiteral(
        "QLabel#dhTitle { color: #F5F7FA; font-size: 14px; font-weight: 700; }\n"
        "QPushButton#dhClear { background: transparent; color: #6a727f; border: 1px solid rgba(255,255,255,0.12);"
        " border-radius: 7px; padding: 4px 12px; font-size: 11px; }\n"
        "QPushButton#dhClear:hover { color: #FF6B6B; border-color: rgba(255,107,107,0.4); }\n"
        "QLabel#dhNote { color: #6a727f; font-size: 11px; }\n"
        "QLabel#dhWhere { color: #555c68; font-size: 10px; }\n"
        "QLineEdit#dhSearch { background: rgba(255,255,255,0.05); color: #e6eaf0;"
        " border: 1px solid rgba(255,255,255,0.12); border-radius: 9px; padding: 6px 10px; font-size: 12px; }\n"
        "QLineEdit#dhSearch:focus { border-color: rgba(24,200,200,0.55); }\n"
        "QScrollArea#dhScroll, QWidget#dhContent { background: transparent; border: none; }\n"
        "QFrame#dhEntry { background: rgba(255,255,255,0.03); border: 1px solid rgba(255,255,255,0.08);"
        " border-radius: 10px; }\n"
        "QLabel#dhTime { color: #6a727f; font-size: 11px; background: transparent; border: none; }\n"
        "QPushButton#dhCopy { background: transparent; color: #9aa3b2; border: 1px solid rgba(255,255,255,0.12);"
        " border-radius: 7px; padding: 2px 10px; font-size: 11px; }\n"
        "QPushButton#dhCopy:hover { color: #18C8C8; border-color: rgba(24,200,200,0.45); }\n"
        "QPushButton#dhDelete { background: transparent; border: none; color: #6a727f; font-size: 14px;"
        " font-weight: bold; }\n"
        "QPushButton#dhDelete:hover { color: #FF6B6B; }\n"
        "QLabel#dhBody { color: #e6eaf0; font-size: 13px; background: transparent; border: none; }\n"
        "QPushButton#dhMore { background: transparent; border: none; color: #18C8C8; font-size: 11px;"
        " text-align: left; padding: 0; }\n"
        "QPushButton#dhMore:hover { color: #5EE6E6; }\n");
}

QString preview(const QString& text) {
    QString cut = text.left(PREVIEW_CHARS);
    while (!cut.isEmpty() && cut.back().isSpace()) cut.chop(1);
    return cut + QStringLiteral("…");
}

// One entry: time, Copy and ×, the words, and "Show more" for a long one.
class EntryCard : public QFrame {
public:
    EntryCard(const DictationEntry& entry, std::function<void()> on_copy, std::function<void()> on_delete,
              QWidget* parent)
        : QFrame(parent), on_copy_(std::move(on_copy)) {
        setObjectName(QStringLiteral("dhEntry"));
        setCursor(Qt::PointingHandCursor);
        const QString text = QString::fromStdString(entry.text);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 9, 10, 10);
        column->setSpacing(6);

        auto* head = new QHBoxLayout;
        QString when, exact;
        try {
            exact = QString::fromStdString(exact_time(json(entry.at)));
            when = QString::fromStdString(relative_time(json(entry.at)));
            if (when.isEmpty()) when = exact;
        } catch (...) {
            when.clear();
        }
        setToolTip(exact);
        auto* time = new QLabel(when, this);
        time->setObjectName(QStringLiteral("dhTime"));
        head->addWidget(time);
        head->addStretch(1);
        auto* copy = new QPushButton(QStringLiteral("Copy"), this);
        copy->setObjectName(QStringLiteral("dhCopy"));
        copy->setToolTip(QStringLiteral("Copy this to the clipboard"));
        copy->setCursor(Qt::PointingHandCursor);
        head->addWidget(copy);
        auto* del = new QPushButton(QStringLiteral("×"), this);
        del->setObjectName(QStringLiteral("dhDelete"));
        del->setFixedSize(22, 22);
        del->setToolTip(QStringLiteral("Delete this one"));
        del->setAccessibleName(QStringLiteral("Delete this dictation"));
        del->setCursor(Qt::PointingHandCursor);
        head->addWidget(del);
        column->addLayout(head);

        body_ = new QLabel(this);
        body_->setObjectName(QStringLiteral("dhBody"));
        body_->setTextFormat(Qt::PlainText);
        body_->setWordWrap(true);
        body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(body_);

        const bool long_entry = text.size() > PREVIEW_CHARS;
        body_->setText(long_entry ? preview(text) : text);
        if (long_entry) {
            auto* more = new QPushButton(QStringLiteral("Show more"), this);
            more->setObjectName(QStringLiteral("dhMore"));
            more->setCursor(Qt::PointingHandCursor);
            more->setFlat(true);
            column->addWidget(more, 0, Qt::AlignLeft);
            QObject::connect(more, &QPushButton::clicked, this, [this, more, text] {
                expanded_ = !expanded_;
                body_->setText(expanded_ ? text : preview(text));
                more->setText(expanded_ ? QStringLiteral("Show less") : QStringLiteral("Show more"));
            });
        }
        QObject::connect(copy, &QPushButton::clicked, this, [this] { on_copy_(); });
        QObject::connect(del, &QPushButton::clicked, this, std::move(on_delete));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            event->accept();
            on_copy_();
            return;
        }
        QFrame::mousePressEvent(event);
    }

private:
    std::function<void()> on_copy_;
    QLabel* body_ = nullptr;
    bool expanded_ = false;
};

QRect pointer_area(bool& found) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    found = screen != nullptr;
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

QSize history_popup_size(const QRect* area) {
    if (!area || area->isEmpty()) return {760, 560};
    const int width = std::clamp(static_cast<int>(std::floor(area->width() * 0.42)), 620, 1100);
    const int height = std::clamp(static_cast<int>(std::floor(area->height() * 0.62)), 460, 900);
    return {width, height};
}

QString history_count_phrase(long long n) {
    if (n <= 0) return QStringLiteral("Nothing kept yet");
    if (n == 1) return QStringLiteral("1 dictation kept");
    return QStringLiteral("%1 dictations kept").arg(n);
}

QString clear_history_question(long long n) {
    const QString what = n == 1 ? QStringLiteral("1 dictation") : QStringLiteral("%1 dictations").arg(n);
    return QStringLiteral(
               "This deletes %1 from this computer. They cannot be brought back.<br><br>Your history stays on, so "
               "anything you dictate after this is kept again. Switch it off under Settings, Voice input, if you "
               "would rather nothing was kept.")
        .arg(what);
}

namespace {
QSize size_here() {
    bool found = false;
    const QRect area = pointer_area(found);
    return history_popup_size(found ? &area : nullptr);
}
}  // namespace

DictationHistoryPopup::DictationHistoryPopup(controls::UiPorts& ui, DictationHistory& history, QWidget* parent)
    : DictationHistoryPopup(ui, history, parent, size_here()) {}

DictationHistoryPopup::DictationHistoryPopup(controls::UiPorts& ui, DictationHistory& history, QWidget* parent,
                                             QSize size)
    : BubblePopup(size.width(), parent), ui_(ui), history_(history) {
    setObjectName(QStringLiteral("dictationHistory"));
    card()->setMinimumHeight(size.height());
    theme::palettes::set_stylesheet(card(), card()->styleSheet() + popup_qss());
    QVBoxLayout* body = this->body();
    body->setContentsMargins(16, 14, 12, 14);
    body->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QString::fromUtf8(HISTORY_TITLE), card());
    title->setObjectName(QStringLiteral("dhTitle"));
    header->addWidget(title);
    header->addStretch(1);
    clear_ = new QPushButton(QStringLiteral("Clear all"), card());
    clear_->setObjectName(QStringLiteral("dhClear"));
    clear_->setCursor(Qt::PointingHandCursor);
    header->addWidget(clear_);
    // Room for the corner close button.
    header->addSpacing(controls::BUBBLE_CLOSE_SIZE + 4);
    body->addLayout(header);

    note_ = new QLabel(card());
    note_->setObjectName(QStringLiteral("dhNote"));
    note_->setWordWrap(true);
    note_->setTextFormat(Qt::PlainText);
    body->addWidget(note_);

    const std::string& path = history_.path();
    auto* where = new QLabel(path.empty() ? QString::fromUtf8(NO_PATH)
                                          : QStringLiteral("Kept in %1").arg(QString::fromStdString(path)),
                             card());
    where->setObjectName(QStringLiteral("dhWhere"));
    where->setWordWrap(true);
    where->setTextFormat(Qt::PlainText);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(where);

    search_ = new QLineEdit(card());
    search_->setObjectName(QStringLiteral("dhSearch"));
    search_->setPlaceholderText(QStringLiteral("Search what you said…"));
    search_->setClearButtonEnabled(true);
    body->addWidget(search_);

    scroll_ = new QScrollArea(card());
    scroll_->setObjectName(QStringLiteral("dhScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    body->addWidget(scroll_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(clear_, &QPushButton::clicked, this, [this] { clear_all(); });
    rebuild();
}

void DictationHistoryPopup::rebuild() {
    auto* column_widget = new QWidget;
    column_widget->setObjectName(QStringLiteral("dhContent"));
    // Made without a parent, it would be polished before it reaches the
    // card and never see the card's rules.
    theme::palettes::set_stylesheet(column_widget, popup_qss());
    auto* column = new QVBoxLayout(column_widget);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(7);

    const QString query = search_->text();
    std::vector<DictationEntry> entries;
    try {
        entries = history_.search(query.toStdString());
    } catch (...) {
        entries.clear();
    }
    if (entries.empty()) {
        controls::EmptyStateOptions options;
        options.compact = true;
        if (!query.trimmed().isEmpty()) {
            options.icon = theme::icons::icon_search(QStringLiteral("#9aa3b2"));
            options.title = QString::fromUtf8(HISTORY_NO_MATCH);
            options.body = QString::fromUtf8(NO_MATCH_BODY);
        } else {
            options.icon = theme::icons::icon_mic(QStringLiteral("#9aa3b2"));
            options.title = QString::fromUtf8(HISTORY_EMPTY);
            options.body = QString::fromUtf8(EMPTY_BODY);
        }
        column->addWidget(new controls::EmptyState(std::move(options), column_widget));
    } else {
        for (const DictationEntry& entry : entries) {
            const QString text = QString::fromStdString(entry.text);
            const std::string id = entry.id;
            column->addWidget(new EntryCard(
                entry, [this, text] { copy_entry(text); },
                [this, id] {
                    // The card asking is inside the column the rebuild replaces.
                    QMetaObject::invokeMethod(this, [this, id] { delete_entry(id); }, Qt::QueuedConnection);
                },
                column_widget));
        }
    }
    column->addStretch(1);
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(column_widget);
    content_ = column_widget;
    if (old) old->deleteLater();
    refresh_note();
}

void DictationHistoryPopup::refresh_note() {
    long long n = 0;
    try {
        n = static_cast<long long>(history_.count());
    } catch (...) {
    }
    note_->setText(history_count_phrase(n) + QString::fromUtf8(NOTE_TAIL));
}

void DictationHistoryPopup::copy_entry(const QString& text) {
    try {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    } catch (...) {
    }
    close();
}

void DictationHistoryPopup::delete_entry(const std::string& id) {
    try {
        history_.remove(id);
    } catch (...) {
    }
    rebuild();
}

void DictationHistoryPopup::clear_all() {
    long long n = 0;
    try {
        n = static_cast<long long>(history_.count());
    } catch (...) {
        return;
    }
    if (n <= 0) return;
    if (!ui_.confirm(this, QString::fromUtf8(CLEAR_TITLE), clear_history_question(n), QStringLiteral("Yes"),
                     QStringLiteral("Cancel"), true, true))
        return;
    try {
        history_.clear();
    } catch (...) {
    }
    rebuild();
}

}  // namespace orvane::gui::dictation

namespace orvane::gui::dictation {

DictationHistoryPopup* show_dictation_history(controls::UiPorts& ui, DictationHistory* history) {
    static QPointer<DictationHistoryPopup> open;
    if (!history) return nullptr;
    if (open) open->close();
    auto* popup = new DictationHistoryPopup(ui, *history);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    open = popup;
    popup->show_centered();
    return popup;
}

}  // namespace orvane::gui::dictation
