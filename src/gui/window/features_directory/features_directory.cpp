#include "gui/window/features_directory/features_directory.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "core/log.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::features_directory {

namespace tk = orvane::gui::theme;

namespace {

QString directory_qss() {
    return QStringLiteral(
               "QLabel#fdHeader { color: %1; font-size: 11px; font-weight: 800; letter-spacing: 1.2px; "
               "padding-top: 2px; }\n"
               "QLabel#fdName { color: %2; font-size: 13px; font-weight: 700; }\n"
               "QLabel#fdBlurb { color: %3; font-size: 12px; }\n"
               "QLabel#fdCount { color: %4; font-size: 11px; }\n"
               "QPushButton#fdOpen { background: rgba(24, 200, 200, 0.14); color: %1; border: none; "
               "border-radius: %5px; padding: 6px 12px; font-size: 12px; font-weight: 700; min-width: 0px; }\n"
               "QPushButton#fdOpen:hover { background: rgba(24, 200, 200, 0.26); color: %6; }\n")
               .arg(tk::TEXT_BRAND(), QString::fromLatin1(tk::TEXT_PRIMARY), QString::fromLatin1(tk::TEXT_MUTED),
                    QString::fromLatin1(tk::TEXT_FAINT))
               .arg(tk::PANEL_ROW_RADIUS)
               .arg(tk::BRAND_TEAL_HOVER()) +
           surfaces::panel_row_qss(QStringLiteral("QFrame#fdRow")) + surfaces::panel_button_qss();
}

QLabel* plain(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

// A tab as people read it ("Apps & Sites") under the name the window stores
// it by, where one shown ampersand is written twice.
QString stored_label(const QString& name) {
    QString out = name;
    out.replace(QStringLiteral("&&"), QStringLiteral("&"));
    out.replace(QStringLiteral("&"), QStringLiteral("&&"));
    return out;
}

// Opens the tab of that name.  Old names land where their content went;
// reminders, once a tab of their own, now live on the Clock tab.
void go_to_tab(dashboard::Dashboard& window, const QString& name) {
    if (window.switch_to_tab(stored_label(name))) return;
    if (name == QStringLiteral("Reminders")) window.open_clock_tab(QStringLiteral("reminders"));
}

std::function<void()> panel_action(dashboard::Dashboard* window, const QString& key) {
    if (!window) return {};
    if (key == QLatin1String(PANEL_PHONE)) return [window] { window->open_phone_app_card(); };
    if (key == QLatin1String(PANEL_COWORK))
        return [window] {
            if (dashboard::CoworkLink* link = window->coworking()) link->open_cowork_dialog();
        };
    if (key == QLatin1String(PANEL_HISTORY))
        return [window] { window->open_settings_category(QStringLiteral("history")); };
    if (key == QLatin1String(PANEL_AGENT))
        return [window] { window->open_settings_category(QStringLiteral("advanced")); };
    return {};
}

}  // namespace

FeaturesDirectory::FeaturesDirectory(dashboard::Dashboard* dashboard, QWidget* parent)
    : PanelDialog(QString::fromLatin1(kTitle),
                  {.parent = parent, .modal = true, .anchor_attr = QString::fromLatin1(kAnchor)}),
      dashboard_(dashboard) {
    setObjectName(QStringLiteral("featuresDirectory"));
    setMinimumSize(560, 460);
    controls::open_within_a_laptop(this, 660, 640);
    add_card_qss(directory_qss());

    body()->addWidget(plain(QString::fromLatin1(kSubtitle), "panelSub", this));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("fdSearch"));
    search_->setClearButtonEnabled(true);
    search_->setPlaceholderText(QString::fromUtf8(kPlaceholder));
    body()->addWidget(search_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("fdScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scroll);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 6, 0);
    col->setSpacing(10);

    const std::vector<Category> list = catalogue(dashboard ? dashboard->config() : nullptr);
    for (const Category& category : list) {
        QLabel* header = plain(category.name.toUpper(), "fdHeader", column);
        col->addWidget(header);
        headers_.push_back(header);
        std::vector<std::size_t> members;
        for (const Feature& feature : category.features) {
            auto* row = new QFrame(column);
            row->setObjectName(QStringLiteral("fdRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(12, 9, 10, 9);
            line->setSpacing(10);
            auto* words = new QVBoxLayout;
            words->setContentsMargins(0, 0, 0, 0);
            words->setSpacing(2);
            words->addWidget(plain(feature.name, "fdName", row));
            QLabel* blurb = plain(feature.blurb, "fdBlurb", row);
            blurb->setWordWrap(true);
            words->addWidget(blurb);
            line->addLayout(words, 1);
            QPushButton* open = nullptr;
            if (!feature.destination.isEmpty()) {
                open = new QPushButton(QString::fromUtf8(kOpen), row);
                open->setObjectName(QStringLiteral("fdOpen"));
                open->setCursor(Qt::PointingHandCursor);
                open->setAutoDefault(false);
                open->setDefault(false);
                line->addWidget(open, 0, Qt::AlignVCenter);
                connect(open, &QPushButton::clicked, this, [this, feature] { open_feature(feature); });
            }
            col->addWidget(row);
            members.push_back(rows_.size());
            rows_.push_back({feature, category.name, search_text(feature, category.name), row, open});
        }
        groups_.emplace_back(header, std::move(members));
    }
    col->addStretch(1);
    scroll->setWidget(column);
    body()->addWidget(scroll, 1);

    count_ = plain(QString(), "fdCount", this);
    footer()->addWidget(count_);
    footer()->addStretch(1);
    auto* close = new QPushButton(QString::fromLatin1(kClose), this);
    close->setObjectName(QStringLiteral("panelGhost"));
    close->setCursor(Qt::PointingHandCursor);
    close->setAutoDefault(false);
    close->setDefault(false);
    footer()->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    connect(search_, &QLineEdit::textChanged, this, &FeaturesDirectory::apply_filter);
    apply_filter(QString());
}

void FeaturesDirectory::apply_filter(const QString& text) {
    const QString query = text.trimmed().toLower();
    int shown = 0;
    for (const auto& [header, members] : groups_) {
        bool any = false;
        for (const std::size_t i : members) {
            const bool show = query.isEmpty() || rows_[i].search.contains(query);
            rows_[i].row->setVisible(show);
            any = any || show;
            shown += show ? 1 : 0;
        }
        header->setVisible(any);
    }
    count_->setText(query.isEmpty() ? QStringLiteral("%1 features").arg(shown)
                                    : QStringLiteral("%1 feature(s) match").arg(shown));
}

void FeaturesDirectory::open_feature(const Feature& feature) {
    const QString key = panel_key(feature.destination);
    if (std::function<void()> action = key.isEmpty() ? nullptr : panel_action(dashboard_, key)) {
        // The panel pops out of the header too: this one goes first, so two
        // pop-out cards are never on screen together.
        accept();
        try {
            action();
        } catch (const std::exception& e) {
            log::infof("features directory: %s did not open: %s", key.toStdString(), e.what());
        } catch (...) {
        }
        return;
    }
    if (dashboard_) {
        try {
            go_to_tab(*dashboard_, feature.destination);
        } catch (...) {
        }
    }
    accept();
}

std::function<void()> feature_opener(dashboard::Dashboard& window, const Feature& feature) {
    if (feature.destination.isEmpty()) return {};
    const QString key = panel_key(feature.destination);
    if (!key.isEmpty()) return panel_action(&window, key);
    QPointer<dashboard::Dashboard> w(&window);
    const QString destination = feature.destination;
    return [w, destination] {
        if (!w) return;
        go_to_tab(*w, destination);
        w->show_and_raise();
    };
}

void run_features_directory(dashboard::Dashboard& window) {
    FeaturesDirectory directory(&window, &window);
    window.ui().run_dialog(directory);
}

}  // namespace orvane::gui::features_directory
