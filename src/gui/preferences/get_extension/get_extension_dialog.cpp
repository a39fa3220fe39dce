#include "gui/preferences/get_extension/get_extension_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "agent/browser_discovery.h"
#include "core/log.h"
#include "core/rounding.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/palettes.h"
#include "monitor/usage_stats.h"

namespace orvane::gui::get_extension {

namespace {

namespace bd = orvane::agent::browser_discovery;

constexpr char kBackground[] = "#2C334A";
constexpr char kText[] = "#F5F7FA";
constexpr char kMuted[] = "#aeb6c2";
constexpr char kFaint[] = "#6a727f";

QLabel* text_label(const QString& text, const QString& qss, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    theme::palettes::set_stylesheet(l, qss);
    return l;
}

QPushButton* button(const QString& text, bool primary, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(primary ? QStringLiteral("extensionPrimary") : QStringLiteral("extensionSecondary"));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    theme::palettes::set_stylesheet(b, primary ? primary_button_qss() : secondary_button_qss());
    return b;
}

}  // namespace

QString primary_button_qss() {
    return QStringLiteral(
        "QPushButton { background: #18C8C8; color: #0F1115; border: none; border-radius: 8px; padding: 10px 18px; "
        "font-size: 13px; font-weight: 700; text-align: left; }"
        "QPushButton:hover { background: #2ed8d8; }");
}

QString secondary_button_qss() {
    return QStringLiteral(
        "QPushButton { background: transparent; color: #cfd6e0; border: 1px solid #2c3340; border-radius: 8px; "
        "padding: 10px 18px; font-size: 13px; font-weight: 600; text-align: left; }"
        "QPushButton:hover { color: #F5F7FA; border-color: #4a5160; }");
}

QString time_words(double seconds) {
    const double hours = seconds / 3600.0;
    if (hours >= 1.5)
        return QStringLiteral("about %1 hours in the last two weeks").arg(static_cast<long long>(round_half_even(hours)));
    if (hours >= 0.5) return QStringLiteral("about an hour in the last two weeks");
    return QStringLiteral("a little, in the last two weeks");
}

GetExtensionDialog::GetExtensionDialog(controls::UiPorts& ui, ConfigManager* config, const StatsManager* stats,
                                       QWidget* parent)
    : QDialog(parent), ui_(ui), config_(config) {
    setObjectName(QStringLiteral("getExtensionDialog"));
    setWindowTitle(QString::fromLatin1(DIALOG_TITLE));
    setModal(true);
    setMinimumWidth(MIN_WIDTH);
    setAttribute(Qt::WA_StyledBackground, true);
    theme::palettes::set_stylesheet(
        this, QStringLiteral("QDialog#getExtensionDialog { background: %1; }").arg(QString::fromLatin1(kBackground)));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(26, 22, 26, 20);
    col->setSpacing(12);
    auto* title = text_label(QString::fromLatin1(DIALOG_TITLE),
                             QStringLiteral("color: %1; font-size: 19px; font-weight: 700;").arg(kText), this);
    title->setObjectName(QStringLiteral("extensionTitle"));
    col->addWidget(title);
    col->addWidget(text_label(QString::fromUtf8(bd::WHAT_IT_DOES),
                              QStringLiteral("color: %1; font-size: 13px;").arg(kMuted), this));

    if (!bd::store_ready(config_))
        build_before_approval(col);
    else
        build_picker(col, stats);

    adjustSize();
    // A word-wrapped paragraph can never be cut off by dragging it smaller.
    controls::floor_at_its_own_text(this);
}

void GetExtensionDialog::build_before_approval(QVBoxLayout* col) {
    no_store_line_ = text_label(QString::fromUtf8(bd::NO_STORE_PAGE_LINE),
                                QStringLiteral("QLabel { color: %1; font-size: 13px; background: rgba(24,200,200,0.06); "
                                               "border: 1px solid rgba(24,200,200,0.22); border-radius: 8px; "
                                               "padding: 12px 14px; }")
                                    .arg(kText),
                                this);
    no_store_line_->setObjectName(QStringLiteral("noStorePageLine"));
    col->addWidget(no_store_line_);
    close_button_ = button(QString::fromLatin1(CLOSE), false, this);
    connect(close_button_, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close_button_);
    col->addLayout(row);
}

void GetExtensionDialog::build_picker(QVBoxLayout* col, const StatsManager* stats) {
    std::vector<bd::SeenBrowser> seen;
    try {
        if (stats) {
            seen = bd::seen_browsers(stats);
        } else {
            const StatsManager fresh;
            seen = bd::seen_browsers(&fresh);
        }
    } catch (const std::exception& e) {
        log::infof("could not read app totals for the picker: %s", e.what());
        seen.clear();
    }
    std::vector<bd::SeenBrowser> usable, others;
    for (const auto& b : seen) (b.supported() ? usable : others).push_back(b);
    const bool any = !usable.empty();

    heading_ = text_label(any ? QString::fromUtf8(bd::PICKER_TITLE) : QString::fromLatin1(OPENING_HEADING),
                          QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(kText), this);
    heading_->setObjectName(QStringLiteral("pickerHeading"));
    col->addWidget(heading_);
    body_ = text_label(any ? QString::fromUtf8(bd::PICKER_BODY) : QString::fromUtf8(bd::PICKER_NONE),
                       QStringLiteral("color: %1; font-size: 12px;").arg(kMuted), this);
    body_->setObjectName(QStringLiteral("pickerBody"));
    col->addWidget(body_);

    for (std::size_t i = 0; i < usable.size(); ++i) {
        const bd::SeenBrowser& b = usable[i];
        const QString label = QString::fromStdString(b.label);
        auto* btn = button(QStringLiteral("%1   (%2)").arg(label, time_words(b.seconds)), i == 0, this);
        btn->setProperty("process", QString::fromStdString(b.process));
        connect(btn, &QPushButton::clicked, this, [this, process = b.process, label] { open_in(process, label); });
        browser_buttons_.push_back(btn);
        col->addWidget(btn);
    }
    usual_button_ =
        button(any ? QString::fromLatin1(USUAL_BROWSER) : QString::fromLatin1(OPEN_THE_STORE_PAGE), !any, this);
    connect(usual_button_, &QPushButton::clicked, this, [this] { open_in({}, {}); });
    col->addWidget(usual_button_);

    if (!others.empty()) {
        QStringList names;
        for (const auto& b : others) names << QString::fromStdString(b.label);
        unsupported_note_ = text_label(QString::fromLatin1(ALSO_SEEN) + names.join(QStringLiteral(", ")) +
                                           QStringLiteral(". ") + QString::fromUtf8(bd::PICKER_UNSUPPORTED),
                                       QStringLiteral("color: %1; font-size: 12px;").arg(kFaint), this);
        unsupported_note_->setObjectName(QStringLiteral("unsupportedNote"));
        col->addWidget(unsupported_note_);
    }
    col->addWidget(text_label(QString::fromLatin1(CONNECT_NOTE),
                              QStringLiteral("color: %1; font-size: 12px;").arg(kFaint), this));

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    copy_button_ = button(QString::fromLatin1(COPY_THE_LINK), false, this);
    connect(copy_button_, &QPushButton::clicked, this, &GetExtensionDialog::copy_link);
    not_now_button_ = button(QString::fromLatin1(NOT_NOW), false, this);
    connect(not_now_button_, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(copy_button_);
    row->addStretch(1);
    row->addWidget(not_now_button_);
    col->addLayout(row);
}

void GetExtensionDialog::open_in(const std::string& process, const QString& label) {
    chosen_process_ = process;
    try {
        launched_ = bd::open_store(process, config_, [this](const std::string& url, std::string* why) {
            return ui_.open_link(url, why);
        });
    } catch (const std::exception& e) {
        log::warningf("could not open the extension page: %s", e.what());
        launched_ = bd::LAUNCH_FAILED;
    }
    if (launched_ == bd::LAUNCH_CHOSEN) {
        toast(true, QString::fromLatin1(OPENING_IN) + label + QStringLiteral("."));
        accept();
    } else if (launched_ == bd::LAUNCH_DEFAULT) {
        toast(true, process.empty() ? QString::fromLatin1(OPENING_PLAIN) : label + QString::fromLatin1(NOT_STARTED_TAIL));
        accept();
    } else if (launched_ == bd::LAUNCH_NO_URL) {
        toast(false, QString::fromUtf8(bd::NO_STORE_PAGE_LINE));
    } else {
        toast(false, QString::fromLatin1(NOTHING_OPENED));
    }
}

void GetExtensionDialog::copy_link() {
    const std::string url = bd::store_url(config_);
    if (url.empty()) {
        toast(false, QString::fromUtf8(bd::NO_STORE_PAGE_LINE));
        return;
    }
    try {
        ui_.copy_text(QString::fromStdString(url));
    } catch (const std::exception& e) {
        log::infof("could not copy the store link: %s", e.what());
        return;
    }
    toast(true, QString::fromLatin1(LINK_COPIED));
}

void GetExtensionDialog::toast(bool success, const QString& text) {
    try {
        QWidget* where = parentWidget() ? parentWidget()->window() : this;
        ui_.toast(where, success ? QStringLiteral("success") : QStringLiteral("error"), text);
    } catch (...) {
        // A toast that cannot be shown changes nothing.
    }
}

std::unique_ptr<GetExtensionDialog> open_get_extension(controls::UiPorts& ui, QWidget* parent, ConfigManager* config,
                                                       const StatsManager* stats) {
    auto dialog = std::make_unique<GetExtensionDialog>(ui, config, stats, parent);
    ui.run_dialog(*dialog);
    return dialog;
}

}  // namespace orvane::gui::get_extension
