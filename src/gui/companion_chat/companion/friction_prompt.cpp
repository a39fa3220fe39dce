#include "gui/companion_chat/companion/friction_prompt.h"

#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "data/day_records.h"
#include "data/mission_store.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "monitor/presence.h"
#include "oslayer/os.h"

namespace orvane::gui::companion {

namespace tk = theme;

namespace {

QString card_qss() {
    return QStringLiteral(
               "QFrame#frictionCard { background: %1; border: 1px solid %2; border-radius: 14px; }"
               "QLabel { background: transparent; }"
               "QLabel#frictionHeadline { color: %3; font-size: 16px; font-weight: 600; }"
               "QLabel#frictionQuestion { color: %4; font-size: 13px; }"
               "QLabel#frictionNote { color: %5; font-size: 11px; }"
               "QPushButton#frictionReason { text-align: left; background: rgba(255, 255, 255, 0.05); color: %3; "
               "border: 1px solid %2; border-radius: 9px; padding: 8px 12px; }"
               "QPushButton#frictionReason:hover { background: rgba(255, 255, 255, 0.09); border-color: %6; }"
               "QPushButton#frictionSkip { background: transparent; border: none; color: %5; padding: 4px 2px; }"
               "QPushButton#frictionSkip:hover { color: %3; }"
               "QPushButton#frictionStop { background: transparent; border: none; color: %5; padding: 4px 2px; "
               "text-decoration: underline; }"
               "QPushButton#frictionStop:hover { color: %3; }")
        .arg(QString::fromLatin1(tk::BG_ELEVATED), QString::fromLatin1(tk::BORDER_STRONG),
             QString::fromLatin1(tk::TEXT_PRIMARY), QString::fromLatin1(tk::TEXT_SECONDARY),
             QString::fromLatin1(tk::TEXT_MUTED), tk::BORDER_BRAND());
}

QLabel* plain(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

}  // namespace

const std::vector<FrictionReason>& friction_reasons() {
    static const std::vector<FrictionReason> reasons = {
        {"bored", "Bored - just looking for something"},
        {"stuck", "Stuck - my real work feels hard right now"},
        {"break", "Need a break - give me 15 min"},
        {"looking", "Just looking - I'll be quick"},
    };
    return reasons;
}

// ---------------------------------------------------------------- placement

PlacementScreens current_screens() {
    PlacementScreens out;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    for (int i = 0; i < screens.size(); ++i) {
        out.screens.push_back({screens[i]->geometry(), screens[i]->availableGeometry()});
        if (screens[i] == primary) out.primary = i;
    }
    out.pointer = QCursor::pos();
    return out;
}

std::optional<QRect> foreground_rect() {
    os::WindowStack* stack = os::platform().window_stack;
    if (!stack) return std::nullopt;
    const std::uint64_t front = stack->foreground();
    if (front == 0) return std::nullopt;
    const auto r = stack->rect(front);
    if (!r || r->right - r->left <= 0 || r->bottom - r->top <= 0) return std::nullopt;
    return QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
}

std::optional<QPoint> card_position(QSize card, std::optional<QRect> window, const PlacementScreens& s) {
    if (s.screens.empty()) return std::nullopt;
    const auto screen_at = [&](QPoint p) -> const ScreenArea* {
        for (const ScreenArea& a : s.screens)
            if (a.geometry.contains(p)) return &a;
        return nullptr;
    };
    QRect target;
    if (!window || window->width() <= 0 || window->height() <= 0) {
        const ScreenArea* under = screen_at(s.pointer);
        const std::size_t primary = s.primary >= 0 && static_cast<std::size_t>(s.primary) < s.screens.size()
                                        ? static_cast<std::size_t>(s.primary)
                                        : 0;
        target = (under ? *under : s.screens[primary]).available;
    } else {
        target = *window;
        // A window that lies wholly off the usable part of its screen (under
        // a panel, or reported off-screen): the card goes on that part.
        if (const ScreenArea* at = screen_at(window->center()); at && !at->available.intersects(*window))
            target = at->available;
    }
    const int x = target.x() + (target.width() - card.width()) / 2;
    const int y = target.y() + (target.height() - card.height()) / 2;
    return QPoint(std::max(x, target.x()), std::max(y, target.y()));
}

void place_over_foreground(QWidget* dialog) {
    if (!dialog) return;
    try {
        // The size it will show at: styled and laid out first, so a card
        // that grows on its first show does not leave its centre behind.
        dialog->ensurePolished();
        if (QLayout* layout = dialog->layout()) layout->activate();
        dialog->adjustSize();
        const auto at = card_position(dialog->size(), foreground_rect(), current_screens());
        if (at) dialog->move(*at);
    } catch (const std::exception&) {
        log_caught("friction prompt: placing");
    } catch (...) {
        log::warningf("friction prompt: placing failed");
    }
}

// ------------------------------------------------------------------- prompt

FrictionPrompt::FrictionPrompt(controls::UiPorts& ui, ConfigManager* config, MissionStore* missions,
                               QWidget* window)
    : QObject(window), ui_(ui), config_(config), missions_(missions) {
    setObjectName(QString::fromLatin1(kFrictionObjectName));
}

FrictionPrompt::~FrictionPrompt() = default;

FrictionPrompt* FrictionPrompt::of(QObject* window) {
    return window ? window->findChild<FrictionPrompt*>(QString::fromLatin1(kFrictionObjectName),
                                                       Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void FrictionPrompt::show_friction_prompt(const QString& app_name) {
    if (open_) return;
    try {
        const double gap = config_ ? settings::min_seconds_between_nudges.get(*config_) : 45.0;
        if (!nudge_cooldown::can_fire(gap)) return;
        nudge_cooldown::note_fired();
    } catch (const std::exception&) {
        log_caught("friction prompt: nudge gap");
    }
    open_ = true;
    QDialog* card = nullptr;
    try {
        card = build_card(app_name);
    } catch (const std::exception&) {
        log_caught("friction prompt: card");
        open_ = false;
        return;
    }
    place_over_foreground(card);
    ui_.run_dialog(*card);
}

QDialog* FrictionPrompt::build_card(const QString& app_name) {
    const std::string process = app_name.toStdString();
    const QString shown = QString::fromStdString(app_names::shown_name(process));

    auto* card = new QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                          Qt::NoDropShadowWindowHint);
    card->setObjectName(QStringLiteral("frictionDialog"));
    card->setAttribute(Qt::WA_TranslucentBackground);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->setWindowTitle(QString::fromLatin1(kFrictionTitle));
    card->setMinimumWidth(kFrictionMinWidth);
    card->setModal(true);
    tk::palettes::set_stylesheet(card, card_qss());

    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(card);
    frame->setObjectName(QStringLiteral("frictionCard"));
    outer->addWidget(frame);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(22, 20, 22, 16);
    col->setSpacing(8);
    col->addWidget(plain(QStringLiteral("You just opened %1.").arg(shown.isEmpty() ? app_name : shown),
                         "frictionHeadline", frame));
    col->addWidget(plain(QString::fromLatin1(kFrictionQuestion), "frictionQuestion", frame));
    col->addWidget(plain(QString::fromLatin1(kFrictionNote), "frictionNote", frame));
    col->addSpacing(4);
    for (const FrictionReason& r : friction_reasons()) {
        auto* b = new QPushButton(QString::fromUtf8(r.label), frame);
        b->setObjectName(QStringLiteral("frictionReason"));
        b->setProperty("reason", QString::fromLatin1(r.word));
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        const QString word = QString::fromLatin1(r.word);
        // Tied to the prompt as well as to the button: a card that outlives
        // the window (at quit) never calls into a prompt that has gone.
        connect(b, &QPushButton::clicked, this, [this, card, app_name, word] {
            log_friction_response(app_name, word);
            card->accept();
        });
        col->addWidget(b);
    }
    auto* footer = new QHBoxLayout();
    auto* skip = new QPushButton(QString::fromLatin1(kFrictionSkip), frame);
    skip->setObjectName(QStringLiteral("frictionSkip"));
    skip->setAutoDefault(false);
    skip->setCursor(Qt::PointingHandCursor);
    connect(skip, &QPushButton::clicked, this, [this, card, app_name] {
        log_friction_response(app_name, QStringLiteral("skipped"));
        card->accept();
    });
    auto* stop = new QPushButton(QString::fromLatin1(kFrictionStop), frame);
    stop->setObjectName(QStringLiteral("frictionStop"));
    stop->setAutoDefault(false);
    stop->setCursor(Qt::PointingHandCursor);
    connect(stop, &QPushButton::clicked, this, [this, card] {
        try {
            if (config_) settings::friction_prompts_enabled.set(*config_, false);
        } catch (const std::exception&) {
            log_caught("friction prompt: stop asking");
        }
        card->reject();
    });
    footer->addWidget(skip);
    footer->addStretch(1);
    footer->addWidget(stop);
    col->addLayout(footer);

    // However it closes: the card is no longer open, and a break answer
    // becomes the pause.
    connect(card, &QDialog::finished, this, [this] { card_closed(); });
    return card;
}

void FrictionPrompt::card_closed() {
    open_ = false;
    const bool wants_break = last_choice_ && *last_choice_ == "break";
    last_choice_.reset();
    if (!wants_break || !config_) return;
    try {
        const double until = orvane::now() + kFrictionBreakSeconds;
        config_->update([&](json& tree) {
            settings::pause_until.put(tree, until);
            settings::pause_reason.put(tree, std::string(kFrictionBreakReason));
        });
    } catch (const std::exception&) {
        log_caught("friction prompt: break");
    }
}

void FrictionPrompt::log_friction_response(const QString& app_name, const QString& reason) {
    try {
        const std::string process = app_name.toStdString();
        const std::string word = reason.toStdString();
        last_choice_ = word;
        log::infof("friction_prompt: app=%s reason=%s", process, word);
        if (!missions_) return;
        ActivityEvent ev;
        ev.app_name = process;
        ev.classification = kFrictionClassification;
        ev.notes = "reason: " + word;
        missions_->log_event(ev);
    } catch (const std::exception&) {
        log_caught("friction prompt: answer");
    }
}

}  // namespace orvane::gui::companion
