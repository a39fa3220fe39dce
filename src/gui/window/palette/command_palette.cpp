#include "gui/window/palette/command_palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <utility>

#include "gui/theme/tokens.h"
#include "gui/window/palette/palette_words.h"

namespace orvane::gui::palette {

namespace {

QString palette_qss() {
    return QStringLiteral(
        "QLineEdit#cpInput { font-size: 15px; padding: 10px 12px; }"
        "QListWidget#cpList { background: transparent; border: none; color: #F5F7FA; outline: none; }"
        "QListWidget#cpList::item { padding: 8px 10px; border-radius: 8px; color: #CFD6E0; }"
        "QListWidget#cpList::item:hover { background: rgba(255,255,255,0.04); }"
        "QListWidget#cpList::item:selected { background: rgba(24,200,200,0.16); color: #18C8C8; }"
        "QLabel#cpHint { color: #6A727F; font-size: 11px; }"
        "QLabel#cpEmpty { color: #A7ADB8; font-size: 13px; padding: 8px 10px; }");
}

}  // namespace

namespace {

constexpr int kWholeWord = 100;
constexpr int kWordStart = 70;
constexpr int kCommonStart = 60;
constexpr int kInLabel = 40;
constexpr int kInSubtitle = 25;
constexpr int kKeyword = 20;
constexpr int kAnywhere = 10;
constexpr int kWholeLabel = 50;

QStringList words_of(const QString& text) {
    static const QRegularExpression apart(QStringLiteral("[^\\w'-]+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.toLower().split(apart, Qt::SkipEmptyParts);
}

bool has_word(const QStringList& words, const QString& w) { return words.contains(w); }
bool has_start(const QStringList& words, const QString& w) {
    return std::any_of(words.begin(), words.end(), [&](const QString& x) { return x.startsWith(w); });
}

// The label without the word that says what kind of entry it is.
QString bare_label(const QString& label) {
    QString l = label.toLower();
    for (const char* lead : {"go to ", "settings: ", "open "})
        if (l.startsWith(QLatin1String(lead))) return l.mid(static_cast<qsizetype>(std::strlen(lead)));
    return l;
}

}  // namespace

int CommandPaletteItem::score(const QString& query) const {
    const QString q = search_words(query);
    if (q.isEmpty()) return 1;
    const QStringList label_words = words_of(label);
    const QStringList common_list = words_of(common);
    const QStringList subtitle_words = words_of(subtitle);
    const QStringList keyword_words = words_of(keywords);
    const QString haystack =
        (label + QLatin1Char(' ') + subtitle + QLatin1Char(' ') + keywords + QLatin1Char(' ') + common).toLower();
    int total = 0;
    for (const QString& w : q.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int best = 0;
        if (has_word(label_words, w) || has_word(common_list, w)) best = kWholeWord;
        else if (has_start(label_words, w)) best = kWordStart;
        else if (has_start(common_list, w)) best = kCommonStart;
        else if (label.toLower().contains(w)) best = kInLabel;
        else if (has_start(subtitle_words, w)) best = kInSubtitle;
        else if (has_word(keyword_words, w)) best = kKeyword;
        else if (haystack.contains(w)) best = kAnywhere;
        if (best == 0) return 0;
        total += best;
    }
    if (bare_label(label) == q) total += kWholeLabel;
    return total;
}

bool CommandPaletteItem::matches(const QString& query) const { return score(query) > 0; }

CommandPalette::CommandPalette(QWidget* parent)
    : PanelDialog(QString::fromLatin1(kPaletteTitle), {.parent = parent, .modal = true, .extra_flags = Qt::Tool}) {
    setObjectName(QStringLiteral("commandPalette"));
    set_place_on_show(false);
    body()->setSpacing(16);
    setMinimumWidth(560);
    resize(580, 420);

    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("cpInput"));
    input_->setPlaceholderText(QString::fromUtf8(kPalettePlaceholder));
    input_->installEventFilter(this);
    body()->addWidget(input_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("cpList"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body()->addWidget(list_, 1);

    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("cpEmpty"));
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    empty_->hide();
    body()->insertWidget(body()->indexOf(list_), empty_);

    hint_ = new QLabel(QString::fromUtf8(kPaletteHint), this);
    hint_->setObjectName(QStringLiteral("cpHint"));
    hint_->setTextFormat(Qt::PlainText);
    footer()->addWidget(hint_);
    footer()->addStretch(1);
    add_card_qss(palette_qss());

    connect(input_, &QLineEdit::textChanged, this, [this] { render(); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { choose_row(list_->row(it)); });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) { choose_row(list_->row(it)); });
}

void CommandPalette::set_items(std::vector<CommandPaletteItem> items) {
    items_ = std::move(items);
    render();
}

void CommandPalette::render() {
    list_->clear();
    const QString query = input_->text();
    // The best match first; equals keep the order of the index.
    std::vector<std::pair<int, std::size_t>> found;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (const int score = items_[i].score(query); score > 0) found.emplace_back(score, i);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [score, i] : found) {
        const CommandPaletteItem& item = items_[i];
        // The person's own text stays plain: a list row draws no markup.
        const QString text =
            item.subtitle.isEmpty() ? item.label : item.label + QStringLiteral("\n  ") + item.subtitle;
        auto* row = new QListWidgetItem(text, list_);
        row->setData(Qt::UserRole, static_cast<qulonglong>(i));
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
    // An empty list says so, with the query as typed (plain text).
    const QString typed = query.trimmed();
    const bool none = list_->count() == 0 && !typed.isEmpty();
    if (none) empty_->setText(QString::fromUtf8(kPaletteNoMatches).arg(typed));
    empty_->setVisible(none);
    list_->setVisible(!none);
}

QStringList CommandPalette::shown_labels() const {
    QStringList out;
    for (int r = 0; r < list_->count(); ++r)
        out.append(items_[list_->item(r)->data(Qt::UserRole).toULongLong()].label);
    return out;
}

void CommandPalette::move_selection(int delta) {
    const int n = list_->count();
    if (n == 0) return;
    const int row = std::clamp(list_->currentRow() + delta, 0, n - 1);
    list_->setCurrentRow(row);
}

void CommandPalette::choose_row(int row) {
    if (row < 0 || row >= list_->count()) return;
    const CommandPaletteItem item = items_[list_->item(row)->data(Qt::UserRole).toULongLong()];
    hide();
    try {
        if (item.action) item.action();
    } catch (...) {
        // The panel is gone already; a failed entry says nothing.
    }
    emit item_selected(item);
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            hide();
            return true;
        case Qt::Key_Down:
            move_selection(1);
            return true;
        case Qt::Key_Up:
            move_selection(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose_row(list_->currentRow());
            return true;
        default:
            break;
        }
    }
    return PanelDialog::eventFilter(watched, event);
}

void CommandPalette::show_centered() {
    if (QWidget* parent = parentWidget()) {
        const QRect p = parent->window()->geometry();
        const int width = std::clamp(static_cast<int>(p.width() * 0.6), 620, 1040);
        resize(width, height());
        move(p.left() + (p.width() - width) / 2, p.top() + 64);
    } else {
        surfaces::place_centered(this);
    }
    input_->clear();
    render();
    show();
    raise();
    activateWindow();
    input_->setFocus();
}

}  // namespace orvane::gui::palette
