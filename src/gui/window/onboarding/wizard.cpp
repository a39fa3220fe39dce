#include "gui/window/onboarding/wizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include "agent/browser_discovery.h"
#include "ai/ai_settings.h"
#include "ai/profile_store.h"
#include "core/auth_client.h"
#include "core/config_manager.h"
#include "core/os_share.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/text.h"
#include "gui/preferences/account/auth_dialog.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/preferences/get_extension/get_extension_dialog.h"
#include "gui/window/onboarding/style_helpers.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::onboarding {

namespace ob = ::orvane::onboarding;
using namespace orvane::gui::theme;

namespace {

// A text with its two blanks after a full stop kept when it is drawn as
// rich text, which would fold them into one.
QString rich(const QString& text) {
    return text.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
}

QLabel* label(const QString& text, const QString& style, QWidget* parent, bool rich_text = false) {
    auto* l = new QLabel(parent);
    l->setTextFormat(rich_text ? Qt::RichText : Qt::PlainText);
    l->setText(text);
    l->setWordWrap(true);
    theme::palettes::set_stylesheet(l, style + QStringLiteral(" background: transparent;"));
    return l;
}

QString h1() { return QStringLiteral("font-size: 24px; font-weight: 700; color: %1;").arg(TEXT_PRIMARY); }
QString h2() { return QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(TEXT_PRIMARY); }
QString body() { return QStringLiteral("font-size: 13px; color: %1;").arg(TEXT_MUTED); }

QString primary_style() {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: 10px 24px;"
               " font-size: 14px; font-weight: %4; min-height: 20px; }"
               "QPushButton:hover { background: %5; }"
               "QPushButton:pressed { background: %6; padding-top: 11px; padding-bottom: 9px; }"
               "QPushButton:disabled { background: %7; color: %8; }")
        .arg(BRAND_TEAL(), TEXT_ON_BRAND)
        .arg(RADIUS_SM)
        .arg(TYPE_H3.weight)
        .arg(BRAND_TEAL_HOVER(), BRAND_TEAL_PRESS(), BG_CARD_HOVER, TEXT_FAINT);
}

QString ghost_style() {
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: %3px;"
               " padding: 8px 18px; font-size: 13px; min-height: 20px; }"
               "QPushButton:hover { color: %4; border-color: %5; background: %6; }"
               "QPushButton:pressed { background: %7; }")
        .arg(TEXT_MUTED, BORDER_DEFAULT)
        .arg(RADIUS_SM)
        .arg(TEXT_BRAND(), BORDER_BRAND(), teal_at(0.04), teal_at(0.10));
}

QPushButton* primary_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    theme::palettes::set_stylesheet(b, primary_style());
    b->setMinimumHeight(40);
    b->setCursor(Qt::PointingHandCursor);
    b->setDefault(false);
    b->setAutoDefault(false);
    try {
        if (QGraphicsDropShadowEffect* glow = motion::glow_effect(GLOW_TEAL_SOFT)) b->setGraphicsEffect(glow);
    } catch (...) {
        // No glow where effects cannot be made.
    }
    return b;
}

QPushButton* ghost_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    theme::palettes::set_stylesheet(b, ghost_style());
    b->setMinimumHeight(38);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    return b;
}

QLabel* mark(int size, QWidget* parent) {
    try {
        const QPixmap pm = icons::pixmap_zuveve_mark_small(size, BRAND_TEAL());
        if (pm.isNull()) return nullptr;
        auto* l = new QLabel(parent);
        l->setPixmap(pm);
        l->setAlignment(Qt::AlignCenter);
        theme::palettes::set_stylesheet(l, QStringLiteral("background: transparent;"));
        return l;
    } catch (...) {
        return nullptr;
    }
}

QVBoxLayout* column(QWidget* page, int top, int spacing) {
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, top, 0, 0);
    col->setSpacing(spacing);
    return col;
}

constexpr const char* GREETING_TITLE = "Hey.  I'm Orvane.";
constexpr const char* GREETING_FIRST =
    "I live here on your computer, and my job is to keep you on the thing you set out to do.";
constexpr const char* GREETING_BODY =
    "I watch what you're working on, I'll gently nudge you when you drift, and I'll have a real conversation with "
    "you about the day at the end.  I work best when you tell me a bit about you and what you're trying to do.";
constexpr const char* GREETING_PRIVACY =
    "Everything you tell me stays on your computer unless you opt in, either to cloud mode or to syncing your notes "
    "across devices.";
constexpr const char* SIGNIN_TITLE = "Already have an account?";
constexpr const char* SIGNIN_BODY =
    "Sign in and I'll pick up your account on this computer.  No account yet, or not now?  Choose \"Skip - I'll "
    "decide later\" and carry on; you can sign in any time from the Account tab.";
constexpr const char* SIGNIN_BUTTON = "Sign in to my account";
constexpr const char* FINAL_TITLE = "You're set.";
constexpr const char* FINAL_BODY =
    "Want a quick chip-based tour of the dashboard?  I'll drop little markers next to each major surface so you can "
    "click the ones you're curious about and skip the rest.";
constexpr const char* FINAL_SAVED = "All your answers were saved.  You can change anything later in Settings.";
constexpr const char* FINAL_NOTHING_SAVED =
    "You skipped the questions, so there was nothing to save.  You can answer them later in Settings.";
constexpr const char* EXTENSION_LINE =
    "One optional extra: I can see which browser you are in, but not which site, unless you add the Orvane "
    "extension.";
constexpr const char* EXTENSION_BUTTON = "Get the browser extension";
constexpr const char* BANNER_KICKER = "OPTIONAL \u00b7 DEEP CUSTOMIZATION";

// The lead and a note under it as rich text: the note in italics and the
// quieter grey.
QString lead_and_note(const QString& lead, const QString& note) {
    return QStringLiteral("%1<br><br><i style=\"color: #9aa3b2;\">%2</i>").arg(lead, rich(note));
}

}  // namespace

OnboardingWizardV2::OnboardingWizardV2(controls::UiPorts& ui, ai::ProfileStore& profiles, ConfigManager* config,
                                       QWidget* parent, WizardServices services)
    : QDialog(parent), ui_(ui), profiles_(profiles), config_(config), services_(std::move(services)) {
    screens_ = services_.screens.empty() ? ob::SCREENS : services_.screens;
    setObjectName(QStringLiteral("onboardingWizard"));
    setWindowTitle(QString::fromLatin1(TITLE));
    setModal(true);
    setMinimumSize(640, 600);
    theme::palettes::set_stylesheet(this, QStringLiteral("QDialog#onboardingWizard { background: %1; } QLabel { color: %2; background: transparent; }")
                      .arg(BG_BASE, TEXT_PRIMARY));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(SPACE_6, SPACE_6, SPACE_6, SPACE_6);
    root->setSpacing(SPACE_4);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("onbProgress"));
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    theme::palettes::set_stylesheet(progress_, QStringLiteral("QProgressBar { background: rgba(255, 255, 255, 0.05); border: none;"
                                            " border-radius: 2px; } QProgressBar::chunk { background: %1;"
                                            " border-radius: 2px; }")
                                 .arg(BRAND_TEAL()));
    root->addWidget(progress_);

    stack_ = new QStackedWidget(this);
    stack_->addWidget(build_greeting());
    stack_->addWidget(build_signin());
    for (const ob::Screen& s : screens_) stack_->addWidget(build_question_screen(s));
    stack_->addWidget(build_day_screen());
    stack_->addWidget(build_final_screen());
    root->addWidget(stack_, 1);
    progress_->setRange(0, stack_->count() - 1);

    footer_ = new QHBoxLayout();
    footer_->setContentsMargins(0, 12, 0, 0);
    footer_->setSpacing(8);
    root->addLayout(footer_);

    // The pickers, hours and days start from the configuration as it
    // stands, so a re-run shows (and keeps) what was chosen before.
    if (config_) {
        for (const auto& [key, w] : questions_) {
            try {
                const std::vector<std::string>& t = w->record().target;
                if (t.size() >= 3 && t[0] == "config") {
                    if (const settings::Entry* e = settings::find(t[1] + "." + t[2])) w->start_from(e->get_json(*config_));
                } else if (t.size() >= 4 && t[0] == "config_range") {
                    const settings::Entry* s = settings::find(t[1] + "." + t[2]);
                    const settings::Entry* e = settings::find(t[1] + "." + t[3]);
                    if (s && e) w->start_from({{"start", s->get_json(*config_)}, {"end", e->get_json(*config_)}});
                }
            } catch (...) {
                // The bank's own starting state stays.
            }
        }
    }
    show_step(0);
}

OnboardingWizardV2::~OnboardingWizardV2() {
    if (sample_card_) {
        QWidget* card = sample_card_.data();
        sample_card_ = nullptr;
        card->deleteLater();
    }
}

// ---------------------------------------------------------------- screens

QWidget* OnboardingWizardV2::build_greeting() {
    auto* page = new QWidget(this);
    auto* col = column(page, 24, 14);
    if (QLabel* m = mark(88, page)) {
        col->addWidget(m);
        col->addSpacing(6);
    }
    auto* title = label(QString::fromUtf8(GREETING_TITLE),
                        QStringLiteral("font-size: 28px; font-weight: 700; color: %1;").arg(TEXT_PRIMARY), page);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* text = label(lead_and_note(rich(QStringLiteral("%1 %2").arg(QString::fromUtf8(GREETING_FIRST),
                                                                      QString::fromUtf8(GREETING_BODY))),
                                     QString::fromUtf8(GREETING_PRIVACY)),
                       QStringLiteral("font-size: 14px; color: %1; line-height: 160%;").arg(TEXT_MUTED), page, true);
    text->setObjectName(QStringLiteral("onbGreetingBody"));
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    col->addStretch(1);
    return page;
}

QWidget* OnboardingWizardV2::build_signin() {
    auto* page = new QWidget(this);
    auto* col = column(page, 24, 14);
    col->addWidget(label(QString::fromUtf8(SIGNIN_TITLE), h1(), page));
    col->addWidget(
        label(QString::fromUtf8(SIGNIN_BODY), QStringLiteral("font-size: 13px; color: %1;").arg(TEXT_MUTED), page));
    col->addSpacing(10);
    signin_button_ = new QPushButton(QString::fromUtf8(SIGNIN_BUTTON), page);
    signin_button_->setObjectName(QStringLiteral("onbSignIn"));
    signin_button_->setMinimumHeight(48);
    signin_button_->setCursor(Qt::PointingHandCursor);
    signin_button_->setAutoDefault(false);
    theme::palettes::set_stylesheet(signin_button_, QStringLiteral(
        "QPushButton { background: %1; color: #0F1115; border: none; border-radius: 12px; padding: 14px 24px;"
        " font-size: 15px; font-weight: bold; } QPushButton:hover { background: #2ed8d8; }")
                                      .arg(BRAND_TEAL()));
    connect(signin_button_, &QPushButton::clicked, this, [this] { on_signin_clicked(); });
    col->addWidget(signin_button_);
    col->addStretch(1);
    return page;
}

QWidget* OnboardingWizardV2::build_question_screen(const ob::Screen& screen) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    theme::palettes::set_stylesheet(scroll, QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("onbScreenBody"));
    theme::palettes::set_stylesheet(inner, QStringLiteral("QWidget#onbScreenBody { background: transparent; }"));
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 12, 8, 12);
    col->setSpacing(14);
    col->addWidget(label(qs(screen.title), h2(), inner));
    if (screen.is_optional_extras) {
        auto* banner = new QFrame(inner);
        banner->setObjectName(QStringLiteral("extrasBanner"));
        theme::palettes::set_stylesheet(banner, QStringLiteral("QFrame#extrasBanner { background: %1; border: 1px solid %2;"
                                             " border-radius: 12px; }")
                                  .arg(teal_at(0.06), teal_at(0.30)));
        auto* b = new QVBoxLayout(banner);
        b->setContentsMargins(18, 16, 18, 16);
        b->setSpacing(8);
        auto* kicker = label(QString::fromUtf8(BANNER_KICKER),
                             QStringLiteral("color: %1; font-size: %2px; font-weight: %3; letter-spacing: %4px;")
                                 .arg(TEXT_BRAND())
                                 .arg(TYPE_LABEL.size)
                                 .arg(TYPE_LABEL.weight)
                                 .arg(TYPE_LABEL.letter_spacing),
                             banner);
        b->addWidget(kicker);
        b->addWidget(label(rich(qs(screen.intro)).replace(QStringLiteral("\n"), QStringLiteral("<br>")),
                           QStringLiteral("color: %1; font-size: 13px; line-height: 160%;").arg(TEXT_SECONDARY), banner,
                           true));
        col->addWidget(banner);
    } else {
        col->addWidget(label(qs(screen.intro), body(), inner));
    }
    col->addSpacing(6);
    std::vector<std::string> keys;
    for (const std::string& key : screen.questions) {
        const auto it = ob::QUESTIONS.find(key);
        if (it == ob::QUESTIONS.end()) continue;
        auto* w = new QuestionWidget(key, it->second, inner);
        col->addWidget(w);
        questions_.emplace_back(key, w);
        keys.push_back(key);
    }
    screen_keys_.push_back(std::move(keys));
    col->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

QWidget* OnboardingWizardV2::build_day_screen() {
    auto* page = new QWidget(this);
    auto* col = column(page, 24, 16);
    col->addWidget(label(QStringLiteral("How a day works"), h1(), page));
    int n = 0;
    for (const auto& [lead, line] : day_blocks()) {
        auto* block = new QVBoxLayout();
        block->setSpacing(4);
        auto* l = label(lead, QStringLiteral("font-size: 16px; font-weight: 700; color: %1;").arg(TEXT_PRIMARY), page);
        l->setObjectName(QStringLiteral("onbDayLead%1").arg(n));
        auto* t = label(line, body(), page);
        t->setObjectName(QStringLiteral("onbDayLine%1").arg(n));
        block->addWidget(l);
        block->addWidget(t);
        col->addLayout(block);
        ++n;
    }
    col->addStretch(1);
    return page;
}

QWidget* OnboardingWizardV2::build_final_screen() {
    auto* page = new QWidget(this);
    auto* col = column(page, 24, 14);
    if (QLabel* m = mark(64, page)) {
        col->addWidget(m);
        col->addSpacing(4);
    }
    auto* title = label(QString::fromUtf8(FINAL_TITLE),
                        QStringLiteral("font-size: 24px; font-weight: 700; color: %1;").arg(TEXT_PRIMARY), page);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    const QString centred_body = QStringLiteral("font-size: 14px; color: %1; line-height: 160%;").arg(TEXT_MUTED);
    auto* text = label(lead_and_note(rich(QString::fromUtf8(FINAL_BODY)), QString::fromUtf8(FINAL_SAVED)),
                       centred_body, page, true);
    text->setObjectName(QStringLiteral("onbFinalText"));
    text->setAlignment(Qt::AlignCenter);
    final_text_ = text;
    col->addWidget(text);
    // Offered only while the extension's store page is known.
    bool store_known = false;
    try {
        store_known = agent::browser_discovery::store_ready(config_);
    } catch (...) {
        store_known = false;
    }
    if (store_known) {
        auto* line = label(QString::fromUtf8(EXTENSION_LINE),
                           QStringLiteral("font-size: 13px; color: %1; line-height: 160%;").arg(TEXT_MUTED), page);
        line->setAlignment(Qt::AlignCenter);
        col->addWidget(line);
        extension_button_ = new QPushButton(QString::fromUtf8(EXTENSION_BUTTON), page);
        extension_button_->setObjectName(QStringLiteral("onbExtension"));
        extension_button_->setCursor(Qt::PointingHandCursor);
        extension_button_->setAutoDefault(false);
        theme::palettes::set_stylesheet(extension_button_, QStringLiteral(
            "QPushButton { background: transparent; color: #cfd6e0; border: 1px solid #2c3340; border-radius: 8px;"
            " padding: 8px 16px; font-size: 13px; font-weight: 600; }"
            "QPushButton:hover { color: #F5F7FA; border-color: #4a5160; }"));
        // The browser picker over the wizard: which browser, and the store
        // page in it.
        connect(extension_button_, &QPushButton::clicked, this, [this] {
            try {
                (void)get_extension::open_get_extension(ui_, this, config_);
            } catch (...) {
            }
        });
        col->addWidget(extension_button_, 0, Qt::AlignHCenter);
    }
    auto* ask = label(QString::fromUtf8(FEEDBACK_ASK),
                      QStringLiteral("font-size: 13px; color: %1; line-height: 160%;").arg(TEXT_MUTED), page);
    ask->setObjectName(QStringLiteral("onbFeedbackAsk"));
    ask->setAlignment(Qt::AlignCenter);
    col->addWidget(ask);
    col->addStretch(1);
    return page;
}

std::vector<std::pair<QString, QString>> OnboardingWizardV2::day_blocks() const {
    std::vector<std::pair<QString, QString>> out;
    // In this system's words: "this PC" is Windows' own.
    for (const auto& [lead, line] : DAY_BLOCKS)
        out.emplace_back(QString::fromUtf8(lead), in_system_words(QString::fromUtf8(line)));
    QString chord;
    try {
        chord = shortcuts::pretty_for("dictation_hotkey", config_);
    } catch (...) {
        chord.clear();
    }
    if (chord.isEmpty()) chord = shortcuts::pretty_for("dictation_hotkey", nullptr);
    out.emplace_back(QString::fromUtf8(DICTATION_LEAD),
                     QString::fromUtf8(DICTATION_LINE).replace(QStringLiteral("{key}"), chord));
    return out;
}

// ----------------------------------------------------------------- moving

int OnboardingWizardV2::day_screen_index() const { return 2 + static_cast<int>(screens_.size()); }
int OnboardingWizardV2::screen_count() const { return stack_ ? stack_->count() : 0; }
int OnboardingWizardV2::current_step() const { return stack_ ? stack_->currentIndex() : 0; }
QWidget* OnboardingWizardV2::screen(int index) const { return stack_ ? stack_->widget(index) : nullptr; }

void OnboardingWizardV2::show_step(int index) {
    index = std::clamp(index, 0, stack_->count() - 1);
    if (index == final_screen_index() && final_text_)
        final_text_->setText(lead_and_note(rich(QString::fromUtf8(FINAL_BODY)),
                                           QString::fromUtf8(has_answers_to_save() ? FINAL_SAVED : FINAL_NOTHING_SAVED)));
    stack_->setCurrentIndex(index);
    seen_.insert(index);
    progress_->setValue(index);
    rebuild_footer();
    if (QWidget* shown = stack_->currentWidget(); shown && shown->graphicsEffect()) shown->setGraphicsEffect(nullptr);
}

void OnboardingWizardV2::rebuild_footer() {
    while (QLayoutItem* item = footer_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from the row at once, even before the loop deletes it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const int index = current_step();
    const int day = day_screen_index();
    QPushButton* forward = nullptr;
    const auto add = [this, &forward](QPushButton* b, std::function<void()> fn, bool is_forward = false) {
        connect(b, &QPushButton::clicked, this, std::move(fn));
        footer_->addWidget(b);
        if (is_forward) forward = b;
    };
    if (index == 0) {
        footer_->addStretch(1);
        add(primary_button(QStringLiteral("Continue"), this), [this] { show_step(1); }, true);
    } else if (index == 1) {
        footer_->addStretch(1);
        add(ghost_button(QStringLiteral("Skip - I'll decide later"), this), [this] { show_step(2); }, true);
    } else if (index < day) {
        const ob::Screen& s = screens_[static_cast<std::size_t>(index - 2)];
        add(ghost_button(QStringLiteral("Skip rest of setup"), this), [this, day] { show_step(day); });
        footer_->addStretch(1);
        add(ghost_button(QStringLiteral("Back"), this), [this, index] { show_step(index - 1); });
        // The doubled ampersand shows as one (a single one would be a mnemonic).
        const QString next = s.is_optional_extras ? QStringLiteral("Save && finish")
                             : index == day - 1  ? QStringLiteral("Almost done \u2192")
                                                 : QStringLiteral("Continue");
        add(primary_button(next, this), [this, index] { persist_screen_and_advance(index); }, true);
    } else if (index == day) {
        footer_->addStretch(1);
        add(ghost_button(QStringLiteral("Back"), this), [this, index] { show_step(index - 1); });
        add(primary_button(QStringLiteral("Continue"), this), [this, index] { show_step(index + 1); }, true);
    } else {
        footer_->addStretch(1);
        add(ghost_button(QStringLiteral("Back"), this), [this, day] { show_step(day); });
        QPushButton* sample = ghost_button(QStringLiteral("See a nudge in action"), this);
        sample->setToolTip(QString::fromUtf8(SAMPLE_TOOLTIP));
        add(sample, [this] { show_sample_nudge(); });
        add(primary_button(QStringLiteral("Show me around"), this), [this] { finish(true); }, true);
        add(ghost_button(QStringLiteral("Just take me in"), this), [this] { finish(false); });
    }
    // Enter takes the screen's way forward; the keyboard starts on it, or
    // on the name while it is still to be given.
    if (!forward) return;
    forward->setDefault(true);
    QuestionWidget* name = question("display_name");
    const bool name_here = name && index >= 2 && index < day &&
                           name->parentWidget() && stack_->widget(index)->isAncestorOf(name);
    if (name_here && !name->is_answered() && name->line_edit()) name->line_edit()->setFocus(Qt::OtherFocusReason);
    else forward->setFocus(Qt::OtherFocusReason);
}

std::vector<QPushButton*> OnboardingWizardV2::footer_buttons() const {
    std::vector<QPushButton*> out;
    for (int i = 0; i < footer_->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(footer_->itemAt(i)->widget())) out.push_back(b);
    return out;
}

QPushButton* OnboardingWizardV2::footer_button(const QString& text) const {
    for (QPushButton* b : footer_buttons())
        if (QString(b->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == text) return b;
    return nullptr;
}

QuestionWidget* OnboardingWizardV2::question(const std::string& key) const {
    for (const auto& [k, w] : questions_)
        if (k == key) return w;
    return nullptr;
}

std::vector<std::string> OnboardingWizardV2::question_keys() const {
    std::vector<std::string> out;
    for (const auto& [k, w] : questions_) out.push_back(k);
    return out;
}

// ------------------------------------------------------------------ saving

bool OnboardingWizardV2::stored_name_present() const {
    try {
        const json v = profiles_.profile().value("display_name", json());
        return v.is_string() && !trim(v.get<std::string>()).empty();
    } catch (...) {
        return false;
    }
}

bool OnboardingWizardV2::has_answers_to_save() const {
    if (stored_name_present()) return true;
    int screen_index = 2;
    for (const std::vector<std::string>& keys : screen_keys_) {
        const bool seen = seen_.count(screen_index) > 0;
        for (const std::string& key : keys) {
            QuestionWidget* w = question(key);
            if (!w || !w->is_answered()) continue;
            // A setting's picker always holds a value (the stored one): it
            // counts only when the person changed it.
            const std::vector<std::string>& t = w->record().target;
            const bool setting = !t.empty() && (t[0] == "config" || t[0] == "config_range");
            try {
                if ((seen && !setting) || answer_differs_from_stored(*w, targets())) return true;
            } catch (...) {
                return true;
            }
        }
        ++screen_index;
    }
    return false;
}

void OnboardingWizardV2::persist_one_question(const std::string&, const QuestionWidget& widget) {
    persist_answer(widget, targets());
}

void OnboardingWizardV2::persist_screen_and_advance(int screen_index) {
    const int q = screen_index - 2;
    if (q < 0 || q >= static_cast<int>(screen_keys_.size())) return;
    const std::vector<std::string>& keys = screen_keys_[static_cast<std::size_t>(q)];
    if (std::find(keys.begin(), keys.end(), "display_name") != keys.end()) {
        QuestionWidget* name = question("display_name");
        if (name && !name->is_answered() && !stored_name_present()) {
            if (QLineEdit* field = name->line_edit()) {
                field->setFocus(Qt::OtherFocusReason);
                QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), QString::fromUtf8(NAME_TOOLTIP),
                                   field);
            }
            return;
        }
    }
    for (const std::string& key : keys)
        if (QuestionWidget* w = question(key); w && w->is_answered()) persist_one_question(key, *w);
    show_step(screen_index + 1);
}

// ----------------------------------------------------------------- sign-in

void OnboardingWizardV2::on_signin_clicked() {
    open_auth_modal(QStringLiteral("signin"));
    // Whatever came of it, on to How a day works; Back leads to the questions.
    show_step(day_screen_index());
}

void OnboardingWizardV2::open_auth_modal(const QString& tab) {
    try {
        std::string base = config_ ? auth::backend_base_url(*config_)
                                   : auth::without_trailing_slashes(trim(ai::settings::default_hosted_backend_url()));
        const std::string share = config_ ? os_share::header_value(*config_) : std::string();
        account::AuthDialog dialog(std::move(base), {}, tab, this, share);
        connect(&dialog, &account::AuthDialog::auth_succeeded, this,
                [this](const QString& email, const QString& token) { on_onboarding_auth(email, token); });
        ui_.run_dialog(dialog);
    } catch (...) {
        // The wizard stays on its screen.
    }
}

void OnboardingWizardV2::on_onboarding_auth(const QString& email, const QString& session_token) {
    if (!config_) return;
    try {
        save_session(*config_, email.toStdString(), session_token.toStdString());
    } catch (...) {
    }
    try {
        settings::auth_mode.set(*config_, "hosted");
    } catch (...) {
    }
}

// ------------------------------------------------------------ sample nudge

void OnboardingWizardV2::show_sample_nudge() {
    if (sample_id_) return;
    try {
        overlay::CardInputs in;
        in.message = QString::fromUtf8(SAMPLE_MESSAGE);
        in.severity = QStringLiteral("warn");
        in.snooze_minutes = 5;
        in.config = config_;
        auto* card = new overlay::OverlayWindow(ui_, std::move(in));
        sample_card_ = card;
        sample_id_ = card;
        // Nothing else listens: whatever the person does on the sample
        // records nothing.
        connect(card, &overlay::OverlayWindow::dismissed, this, [this, card](const QString&) { sample_ended(card); });
        connect(card, &overlay::OverlayWindow::responded, this, [this, card] { sample_ended(card); });
        connect(card, &QObject::destroyed, this, [this, card] { sample_ended(card); });
        // A modal wizard on screen would block input to the card.
        hide();
        card->show();
        card->raise();
        card->activateWindow();
    } catch (...) {
        if (sample_card_) sample_card_->deleteLater();
        sample_card_ = nullptr;
        sample_id_ = nullptr;
        show();
    }
}

void OnboardingWizardV2::sample_ended(QObject* card) {
    // Whichever ending of the card comes first; the rest find it forgotten.
    if (!card || card != sample_id_) return;
    sample_id_ = nullptr;
    sample_card_ = nullptr;
    show();
    raise();
    activateWindow();
}

// ------------------------------------------------------------------ finish

void OnboardingWizardV2::finish(bool tour) {
    finishing_ = true;
    tour_choice_ = tour;
    if (sample_id_) {
        // Forgotten first, so its ending does not bring the wizard back.
        QPointer<QWidget> card = sample_card_;
        sample_card_ = nullptr;
        sample_id_ = nullptr;
        if (card) {
            card->close();
            if (card) card->deleteLater();
        }
    }
    // Every answered question, whether or not its screen was confirmed.  A
    // screen never shown writes only answers that differ from what is
    // stored, so a re-run keeps the choices made before.
    int screen_index = 2;
    for (const std::vector<std::string>& keys : screen_keys_) {
        const bool seen = seen_.count(screen_index) > 0;
        for (const std::string& key : keys) {
            QuestionWidget* w = question(key);
            if (!w || !w->is_answered()) continue;
            if (!seen && !answer_differs_from_stored(*w, targets())) continue;
            persist_one_question(key, *w);
        }
        ++screen_index;
    }
    ensure_display_name();
    try {
        profiles_.complete_onboarding();
    } catch (...) {
    }
    QString text;
    if (QuestionWidget* project = question("current_project"); project && project->is_answered()) {
        const std::optional<json> v = project->value();
        if (v && v->is_string()) text = QString::fromStdString(trim(v->get<std::string>()));
    }
    emit completed(text);
    emit tour_requested(tour);
    done(QDialog::Accepted);
}

void OnboardingWizardV2::ensure_display_name() {
    if (name_asked_) return;
    name_asked_ = true;
    try {
        if (QuestionWidget* name = question("display_name"); name && name->is_answered()) {
            persist_one_question("display_name", *name);
            return;
        }
        if (stored_name_present()) return;
        const std::optional<QString> given =
            ui_.prompt(this, QString::fromUtf8(NAME_ASK_TITLE), QString::fromUtf8(NAME_ASK_LABEL));
        if (given && !given->trimmed().isEmpty())
            profiles_.update_profile({{"display_name", given->trimmed().toStdString()}});
    } catch (...) {
    }
}

void OnboardingWizardV2::reject() {
    if (finishing_) {
        QDialog::reject();
        return;
    }
    finish(false);
}

}  // namespace orvane::gui::onboarding
