#include "gui/developer/dev_tools/dev_page.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/caught.h"
#include "core/log.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::dev_tools {

// ---------------------------------------------------------------- the field

DevSearchField::DevSearchField(QWidget* parent) : QLineEdit(parent) {}

bool DevSearchField::event(QEvent* event) {
    // A filled field keeps Escape from the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !text().isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void DevSearchField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!text().isEmpty()) {
            clear();
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- the page

namespace {

// While it lives, the suite is hidden: showing and hiding hundreds of
// buttons inside a hidden widget costs no events, no enter or leave checks
// and no layout passes, and showing it again lays it out once.
// A button keeping the keyboard focus gets it back.
class OffScreen {
public:
    explicit OffScreen(QWidget* w) : w_(w && w->isVisible() ? w : nullptr) {
        if (!w_) return;
        QWidget* focus = QApplication::focusWidget();
        if (focus && w_->isAncestorOf(focus)) focus_ = focus;
        w_->setUpdatesEnabled(false);
        w_->hide();
    }
    ~OffScreen() {
        if (!w_) return;
        w_->show();
        w_->setUpdatesEnabled(true);
        if (focus_ && focus_->isVisible()) focus_->setFocus(Qt::OtherFocusReason);
    }
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

private:
    QWidget* w_;
    QPointer<QWidget> focus_;
};

// Whether the widget was already shown or hidden on purpose as wanted
// (a widget never shown on purpose follows its parent, so it is set).
bool already(const QWidget* w, bool visible) {
    return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden() != visible;
}

}  // namespace

DevPage::DevPage(QObject* parent) : QObject(parent) {}

QVBoxLayout* DevPage::build_search_box(QWidget* parent) {
    auto* box = new QVBoxLayout;
    box->setSpacing(4);
    field_ = new DevSearchField(parent);
    field_->setObjectName(QStringLiteral("devSearch"));
    field_->setClearButtonEnabled(true);
    field_->setPlaceholderText(QString::fromLatin1(kSearchPlaceholder));
    field_->setToolTip(QString::fromLatin1(kSearchTooltip));
    connect(field_, &QLineEdit::textChanged, this, &DevPage::search_text_changed);
    count_ = new QLabel(parent);
    count_->setObjectName(QStringLiteral("devSearchCount"));
    count_->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(count_, QStringLiteral("QLabel { color: #7d8595; font-size: 11px; }"));
    count_->hide();
    box->addWidget(field_);
    box->addWidget(count_);
    return box;
}

QLabel* DevPage::subheader(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("devSubheader"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    theme::palettes::set_stylesheet(
        label, QStringLiteral("QLabel { color: #9aa3b2; font-size: 11px; font-weight: 600; padding-top: 10px; "
                              "padding-bottom: 2px; }"));
    GroupRecord group;
    group.header = label;
    group.text = text;
    groups_.push_back(std::move(group));
    return label;
}

QGridLayout* DevPage::button_grid(const std::vector<DevButtonItem>& items, QWidget* parent) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kGridHSpacing);
    grid->setVerticalSpacing(kGridVSpacing);
    const int c = grid_columns();
    for (int col = 0; col < DEV_GRID_COLUMNS; ++col) grid->setColumnStretch(col, col < c ? 1 : 0);
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DevButtonItem& item = items[i];
        auto* button = new QPushButton(item.label, parent);
        button->setObjectName(QStringLiteral("devButton"));
        button->setProperty("secondary", true);
        button->setToolTip(item.tooltip);
        button->setEnabled(item.enabled);
        if (item.press) connect(button, &QPushButton::clicked, this, [press = item.press] { press(); });
        grid->addWidget(button, static_cast<int>(i) / c, static_cast<int>(i) % c);
        entries.emplace_back(button, (item.label + QLatin1Char(' ') + item.tooltip).toLower());
    }
    search_register_grid(grid, std::move(entries));
    return grid;
}

void DevPage::search_reset() { groups_.clear(); }

void DevPage::search_register_grid(QGridLayout* grid, std::vector<Entry> entries) {
    if (groups_.empty()) groups_.push_back(GroupRecord{});
    GridRecord record;
    record.grid = grid;
    record.buttons = std::move(entries);
    groups_.back().grids.push_back(std::move(record));
}

std::vector<DevPage::Entry> DevPage::search_entries() const {
    std::vector<Entry> out;
    for (const auto& group : groups_)
        for (const auto& record : group.grids) out.insert(out.end(), record.buttons.begin(), record.buttons.end());
    return out;
}

void DevPage::search_text_changed(const QString&) {
    if (!debounce_) {
        debounce_ = new QTimer(this);
        debounce_->setSingleShot(true);
        debounce_->setInterval(DEV_SEARCH_DEBOUNCE_MS);
        connect(debounce_, &QTimer::timeout, this, [this] { apply_search(); });
    }
    debounce_->start();
}

std::pair<int, int> DevPage::apply_search() {
    if (debounce_) debounce_->stop();
    ++applied_;
    repacked_ = 0;
    const QString text = field_ ? field_->text().toLower() : QString();
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    int shown = 0;
    int total = 0;
    std::optional<OffScreen> off;
    for (auto& group : groups_) {
        bool any = false;
        for (auto& record : group.grids) {
            std::vector<QPushButton*> keep;
            for (const auto& [button, haystack] : record.buttons) {
                if (!button) continue;
                ++total;
                const bool match = std::all_of(words.begin(), words.end(),
                                               [&hay = haystack](const QString& w) { return hay.contains(w); });
                if (!already(button, match)) {
                    if (!off) off.emplace(suite_);
                    button->setVisible(match);
                }
                if (match) keep.push_back(button);
            }
            shown += static_cast<int>(keep.size());
            any = any || !keep.empty();
            if (!record.placed || *record.placed != keep) {
                if (!off) off.emplace(suite_);
                reflow_grid(record, keep);
            }
        }
        const bool header = any || words.isEmpty();
        if (group.header && !already(group.header, header)) {
            if (!off) off.emplace(suite_);
            group.header->setVisible(header);
        }
    }
    off.reset();
    if (count_) {
        if (words.isEmpty()) {
            count_->clear();
            count_->hide();
        } else {
            count_->setText(shown == 0 ? QString::fromLatin1(kNothingMatches)
                                       : QStringLiteral("%1 of %2 buttons").arg(shown).arg(total));
            count_->show();
        }
    }
    if (refit_) {
        try {
            refit_();
        } catch (const std::exception& e) {
            log::infof(kSearchRefitSkipped, e.what());
        } catch (...) {
            log::infof(kSearchRefitSkipped, caught_kind());
        }
    }
    return {shown, total};
}

int DevPage::widest_button() const {
    int widest = 0;
    for (const auto& group : groups_)
        for (const auto& record : group.grids)
            for (const auto& [button, haystack] : record.buttons)
                if (button) widest = std::max(widest, button->sizeHint().width());
    return widest;
}

int DevPage::reflow_columns(int avail) {
    if (avail <= 0) return grid_columns();
    const int widest = widest_button();
    const int wanted = (widest > 0 && avail < 2 * widest + kGridHSpacing) ? 1 : DEV_GRID_COLUMNS;
    if (wanted == grid_columns()) return wanted;
    columns_ = wanted;
    repacked_ = 0;
    OffScreen off(suite_);
    for (auto& group : groups_)
        for (auto& record : group.grids) {
            std::vector<QPushButton*> keep;
            if (record.placed && !record.placed->empty()) keep = *record.placed;
            else
                for (const auto& [button, haystack] : record.buttons)
                    if (button) keep.push_back(button);
            reflow_grid(record, keep);
        }
    return wanted;
}

void DevPage::reflow_grid(GridRecord& record, const std::vector<QPushButton*>& keep) {
    place(record, keep, grid_columns());
    record.placed = keep;
    ++repacked_;
}

void DevPage::place(GridRecord& record, const std::vector<QPushButton*>& keep, int columns) {
    QGridLayout* grid = record.grid;
    if (!grid) return;
    for (const auto& [button, haystack] : record.buttons)
        if (button) grid->removeWidget(button);
    for (int col = 0; col < DEV_GRID_COLUMNS; ++col) grid->setColumnStretch(col, col < columns ? 1 : 0);
    for (std::size_t i = 0; i < keep.size(); ++i)
        grid->addWidget(keep[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
}

}  // namespace orvane::gui::dev_tools
