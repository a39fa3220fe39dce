#include "gui/window/onboarding/question_widget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "ai/custom_instructions.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "gui/window/onboarding/style_helpers.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::onboarding {

namespace ob = ::orvane::onboarding;
using namespace orvane::gui::theme;

namespace {

QString field_style() {
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTimeEdit { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 8px; padding: 10px 12px; font-size: 14px; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTimeEdit:focus { border-color: %4; }")
        .arg(BG_CARD, TEXT_PRIMARY, BORDER_SUBTLE, BRAND_TEAL());
}

QString chip_style() {
    return QStringLiteral(
               "QPushButton { background: rgba(255, 255, 255, 0.04); color: %1; border: 1px solid %2;"
               " border-radius: %3px; padding: 8px 16px; font-size: 13px; min-height: 20px; text-align: left; }"
               "QPushButton:hover { background: %4; border-color: %5; }"
               "QPushButton:checked { background: %6; border-color: %7; color: %8; font-weight: %9; }")
        .arg(TEXT_PRIMARY, BORDER_DEFAULT)
        .arg(RADIUS_SM)
        .arg(teal_at(0.10), BORDER_BRAND(), teal_at(0.18), BORDER_BRAND_STRONG(), TEXT_BRAND())
        .arg(TYPE_BODY_STRONG.weight);
}

QString slider_style() {
    return QStringLiteral(
               "QSlider::groove:horizontal { height: 6px; background: rgba(255, 255, 255, 0.08); border-radius: 3px; }"
               "QSlider::handle:horizontal { width: 18px; background: %1; border-radius: 9px; margin: -6px 0; }"
               "QSlider::sub-page:horizontal { background: %2; border-radius: 3px; }")
        .arg(BRAND_TEAL(), BRAND_TEAL_DEEP());
}

QString card_style() {
    return QStringLiteral(
               "QPushButton { background: rgba(255, 255, 255, 0.03); border: 1px solid rgba(255, 255, 255, 0.10);"
               " border-radius: 10px; padding: 0px; }"
               "QPushButton:hover { background: %1; border-color: %2; }"
               "QPushButton:checked { background: %3; border-color: %2; }")
        .arg(teal_at(0.08), BRAND_TEAL(), teal_at(0.14));
}

QPushButton* make_chip(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    theme::palettes::set_stylesheet(b, chip_style());
    b->setMinimumHeight(38);
    return b;
}

// "HH:mm", or the fallback when the text is not two numbers and a colon.
QTime clock_or(const std::string& text, const QTime& fallback) {
    const QTime t = QTime::fromString(qs(trim(text)), QStringLiteral("H:mm"));
    return t.isValid() ? t : fallback;
}

bool blank(const json& v) {
    if (v.is_null()) return true;
    if (v.is_string()) return trim(v.get<std::string>()).empty();
    if (v.is_array() || v.is_object()) return v.empty();
    return false;
}

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : text) {
        if (c == ',') {
            out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    out.push_back(piece);
    return out;
}

std::string as_text(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

}  // namespace

// ------------------------------------------------------------- WrapButton

WrapButton::WrapButton(QWidget* parent) : QPushButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

bool WrapButton::hasHeightForWidth() const { return layout() != nullptr || QPushButton::hasHeightForWidth(); }

int WrapButton::heightForWidth(int width) const {
    QLayout* l = layout();
    if (!l) return QPushButton::heightForWidth(width);
    return l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
}

QSize WrapButton::sizeHint() const {
    QLayout* l = layout();
    if (!l) return QPushButton::sizeHint();
    const int w = l->totalSizeHint().width();
    return {w, heightForWidth(w)};
}

QSize WrapButton::minimumSizeHint() const {
    QLayout* l = layout();
    if (!l) return QPushButton::minimumSizeHint();
    return {1, l->totalMinimumSize().height()};
}

// --------------------------------------------------------- QuestionWidget

QuestionWidget::QuestionWidget(std::string key, const ob::Question& record, QWidget* parent)
    : QFrame(parent), key_(std::move(key)), record_(record) {
    setObjectName(QStringLiteral("onbQuestion"));
    theme::palettes::set_stylesheet(this, QStringLiteral("QFrame#onbQuestion { background: transparent; border: none; }"));
    build();
}

void QuestionWidget::build() {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 12);
    col->setSpacing(6);

    auto* prompt = new QLabel(qs(record_.prompt), this);
    prompt->setObjectName(QStringLiteral("onbPrompt"));
    prompt->setWordWrap(true);
    prompt->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(prompt, QStringLiteral("font-size: 15px; font-weight: 600; color: %1; background: transparent;")
                              .arg(TEXT_PRIMARY));
    col->addWidget(prompt);
    if (!record_.subtext.empty()) {
        auto* help = new QLabel(qs(record_.subtext), this);
        help->setObjectName(QStringLiteral("onbHelp"));
        help->setWordWrap(true);
        help->setTextFormat(Qt::PlainText);
        theme::palettes::set_stylesheet(help, QStringLiteral("font-size: 11px; color: %1; background: transparent;").arg(TEXT_FAINT));
        col->addWidget(help);
    }

    const std::string& kind = record_.type;
    if (kind == ob::TYPE_TEXT) {
        line_ = new QLineEdit(this);
        line_->setPlaceholderText(qs(record_.placeholder));
        theme::palettes::set_stylesheet(line_, field_style());
        col->addWidget(line_);
    } else if (kind == ob::TYPE_LONGTEXT) {
        text_ = new QPlainTextEdit(this);
        text_->setPlaceholderText(qs(record_.placeholder));
        text_->setFixedHeight(96);
        theme::palettes::set_stylesheet(text_, field_style());
        col->addWidget(text_);
    } else if (kind == ob::TYPE_CHIPS || kind == ob::TYPE_MULTICHIPS) {
        auto* stack = new QVBoxLayout();
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        auto* group = new QButtonGroup(this);
        group->setExclusive(kind == ob::TYPE_CHIPS);
        for (const ob::Option& o : record_.options) {
            QPushButton* chip = make_chip(qs(o.label), this);
            chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            chip->setMinimumWidth(1);
            group->addButton(chip);
            stack->addWidget(chip);
            choices_.emplace_back(chip, o.value);
        }
        col->addLayout(stack);
    } else if (kind == ob::TYPE_SCALE) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 4, 0, 0);
        slider_ = new QSlider(Qt::Horizontal, this);
        slider_->setRange(record_.min.value_or(1), record_.max.value_or(10));
        slider_->setValue(record_.default_value.is_number_integer() ? record_.default_value.get<int>() : 5);
        slider_->setTickPosition(QSlider::TicksBelow);
        slider_->setTickInterval(1);
        theme::palettes::set_stylesheet(slider_, slider_style());
        scale_number_ = new QLabel(QString::number(slider_->value()), this);
        scale_number_->setMinimumWidth(32);
        scale_number_->setAlignment(Qt::AlignCenter);
        theme::palettes::set_stylesheet(scale_number_, QStringLiteral("font-size: 16px; font-weight: bold; color: %1; background: transparent;").arg(TEXT_MUTED));
        row->addWidget(slider_, 1);
        row->addWidget(scale_number_);
        col->addLayout(row);
        // Connected after the starting value: setting it is not a touch.
        connect(slider_, &QSlider::sliderPressed, this, &QuestionWidget::touch);
        connect(slider_, &QSlider::actionTriggered, this, [this](int) { touch(); });
        connect(slider_, &QSlider::valueChanged, this, [this](int v) {
            scale_number_->setText(QString::number(v));
            touch();
        });
    } else if (kind == ob::TYPE_TIME_RANGE) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 4, 0, 0);
        row->setSpacing(8);
        const auto word = [this](const char* text) {
            auto* l = new QLabel(QString::fromUtf8(text), this);
            theme::palettes::set_stylesheet(l, QStringLiteral("color: %1; background: transparent;").arg(TEXT_MUTED));
            return l;
        };
        start_ = new QTimeEdit(clock_or(record_.default_start, QTime(9, 0)), this);
        end_ = new QTimeEdit(clock_or(record_.default_end, QTime(18, 0)), this);
        for (QTimeEdit* t : {start_, end_}) {
            t->setDisplayFormat(QStringLiteral("HH:mm"));
            theme::palettes::set_stylesheet(t, field_style());
        }
        row->addWidget(word("from"));
        row->addWidget(start_);
        row->addWidget(word("to"));
        row->addWidget(end_);
        row->addStretch(1);
        col->addLayout(row);
    } else if (kind == ob::TYPE_DAYS) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 6, 0, 0);
        row->setSpacing(4);
        static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        const std::vector<int> ticked = day_numbers(record_.default_value);
        for (int d = 0; d < 7; ++d) {
            QPushButton* chip = make_chip(QString::fromLatin1(names[d]), this);
            chip->setMinimumWidth(48);
            chip->setChecked(std::find(ticked.begin(), ticked.end(), d) != ticked.end());
            row->addWidget(chip);
            days_.emplace_back(chip, d);
        }
        row->addStretch(1);
        col->addLayout(row);
    } else if (kind == ob::TYPE_PRIVACY_PICKER) {
        auto* stack = new QVBoxLayout();
        stack->setContentsMargins(0, 6, 0, 0);
        stack->setSpacing(8);
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        const json start = record_.default_value.is_null() ? json("balanced") : record_.default_value;
        for (const ob::Option& o : record_.options) {
            auto* card = new WrapButton(this);
            card->setCheckable(true);
            card->setCursor(Qt::PointingHandCursor);
            theme::palettes::set_stylesheet(card, card_style());
            auto* inner = new QVBoxLayout(card);
            inner->setContentsMargins(14, 12, 14, 12);
            inner->setSpacing(4);
            inner->setSizeConstraint(QLayout::SetNoConstraint);
            auto* title = new QLabel(qs(o.label), card);
            auto* desc = new QLabel(qs(o.description), card);
            for (QLabel* l : {title, desc}) {
                l->setWordWrap(true);
                l->setTextFormat(Qt::PlainText);
                l->setAttribute(Qt::WA_TransparentForMouseEvents);
                inner->addWidget(l);
            }
            title->setObjectName(QStringLiteral("onbCardTitle"));
            desc->setObjectName(QStringLiteral("onbCardText"));
            const auto paint = [title, desc](bool on) {
                const QString brand = BRAND_TEAL();
                theme::palettes::set_stylesheet(title, QStringLiteral("font-size: 13px; font-weight: 600; color: %1; background: transparent;")
                                         .arg(on ? brand : QString::fromLatin1(TEXT_PRIMARY)));
                theme::palettes::set_stylesheet(desc, QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                                        .arg(on ? brand : QString::fromLatin1(TEXT_MUTED)));
            };
            paint(false);
            connect(card, &QAbstractButton::toggled, card, paint);
            group->addButton(card);
            stack->addWidget(card);
            choices_.emplace_back(card, o.value);
            if (o.value == start) card->setChecked(true);
        }
        col->addLayout(stack);
    } else {
        hint_ = new QLabel(QStringLiteral("(unsupported type: %1)").arg(qs(kind)), this);
        hint_->setTextFormat(Qt::PlainText);
        theme::palettes::set_stylesheet(hint_, QStringLiteral("font-size: 11px; color: %1; background: transparent;").arg(TEXT_FAINT));
        col->addWidget(hint_);
    }
}

void QuestionWidget::touch() {
    if (touched_) return;
    touched_ = true;
    if (scale_number_)
        theme::palettes::set_stylesheet(scale_number_, QStringLiteral("font-size: 16px; font-weight: bold; color: %1; background: transparent;")
                                         .arg(BRAND_TEAL()));
}

std::optional<json> QuestionWidget::value() const {
    const std::string& kind = record_.type;
    if (line_) {
        const std::string t = trim(line_->text().toStdString());
        return t.empty() ? std::nullopt : std::optional<json>(t);
    }
    if (text_) {
        const std::string t = trim(text_->toPlainText().toStdString());
        return t.empty() ? std::nullopt : std::optional<json>(t);
    }
    if (kind == ob::TYPE_CHIPS || kind == ob::TYPE_PRIVACY_PICKER) {
        for (const auto& [b, v] : choices_)
            if (b->isChecked()) return v;
        return std::nullopt;
    }
    if (kind == ob::TYPE_MULTICHIPS) {
        json list = json::array();
        for (const auto& [b, v] : choices_)
            if (b->isChecked()) list.push_back(v);
        return list.empty() ? std::nullopt : std::optional<json>(list);
    }
    if (slider_) return touched_ ? std::optional<json>(slider_->value()) : std::nullopt;
    if (start_ && end_)
        return json{{"start", start_->time().toString(QStringLiteral("HH:mm")).toStdString()},
                    {"end", end_->time().toString(QStringLiteral("HH:mm")).toStdString()}};
    if (kind == ob::TYPE_DAYS) {
        json list = json::array();
        for (const auto& [b, d] : days_)
            if (b->isChecked()) list.push_back(d);
        return list;
    }
    return std::nullopt;
}

bool QuestionWidget::is_answered() const {
    const std::optional<json> v = value();
    if (!v) return false;
    if (v->is_string()) return !v->get<std::string>().empty();
    if (v->is_array() || v->is_object()) return !v->empty();
    return !v->is_null();
}

void QuestionWidget::start_from(const json& stored) {
    const std::string& kind = record_.type;
    if (kind == ob::TYPE_PRIVACY_PICKER) {
        for (const auto& [b, v] : choices_)
            if (v == stored) {
                b->setChecked(true);
                return;
            }
    } else if (kind == ob::TYPE_TIME_RANGE && stored.is_object() && start_ && end_) {
        const json s = stored.value("start", json()), e = stored.value("end", json());
        if (s.is_string()) start_->setTime(clock_or(s.get<std::string>(), start_->time()));
        if (e.is_string()) end_->setTime(clock_or(e.get<std::string>(), end_->time()));
    } else if (kind == ob::TYPE_DAYS && stored.is_array()) {
        const std::vector<int> ticked = day_numbers(stored);
        for (const auto& [b, d] : days_) b->setChecked(std::find(ticked.begin(), ticked.end(), d) != ticked.end());
    }
}

std::vector<int> day_numbers(const json& stored) {
    static const char* const names[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    std::set<int> out;
    if (!stored.is_array()) return {};
    for (const json& v : stored) {
        if (v.is_number_integer()) {
            const auto n = v.get<long long>();
            if (n >= 0 && n <= 6) out.insert(static_cast<int>(n));
        } else if (v.is_string()) {
            const std::string t = to_lower_ascii(trim(v.get<std::string>()));
            for (int d = 0; d < 7; ++d) {
                const std::string full = names[d];
                if (t == full || (t.size() == 3 && full.compare(0, 3, t) == 0)) out.insert(d);
            }
        }
    }
    return {out.begin(), out.end()};
}

// ------------------------------------------------------------ persistence

std::string current_custom_instructions(const AnswerTargets& to) {
    try {
        if (!to.profiles) return {};
        const json v = to.profiles->profile().value("user_custom_instructions", json());
        return v.is_string() ? v.get<std::string>() : std::string();
    } catch (...) {
        return {};
    }
}

namespace {

// The answer as the stanza under `heading` (replaced where it stands, or
// added at the end); a blank answer changes nothing.
void set_custom_instruction(const AnswerTargets& to, const std::string& heading, const json& value) {
    try {
        if (!to.profiles || blank(value)) return;
        const std::string body = trim(as_text(value));
        const std::string before = current_custom_instructions(to);
        const std::string after = ai::custom_instructions::set_stanza(before, heading, body);
        to.profiles->update_profile({{"user_custom_instructions", after}});
    } catch (...) {
    }
}

// The answer as the person's own words of the custom instructions; every
// stanza stays, and a "## heading" inside the answer merges by heading.
void set_custom_free_text(const AnswerTargets& to, const std::string& value) {
    try {
        if (!to.profiles) return;
        const std::string after = ai::custom_instructions::set_free_text(current_custom_instructions(to), value);
        to.profiles->update_profile({{"user_custom_instructions", after}});
    } catch (...) {
    }
}

const settings::Entry* config_entry(const std::string& section, const std::string& key) {
    return settings::find(section + "." + key);
}

void set_config(ConfigManager& config, const std::string& section, const std::string& key, const json& value) {
    if (const settings::Entry* e = config_entry(section, key)) e->set_json(config, value);
}

}  // namespace

void persist_answer(const QuestionWidget& widget, const AnswerTargets& to) {
    try {
        const std::vector<std::string>& t = widget.record().target;
        if (t.size() < 2) return;
        // Only an answer is written: no value, an empty text or list (days
        // all unticked) leaves what is stored.
        if (!widget.is_answered()) return;
        const std::optional<json> value = widget.value();
        if (!value) return;
        const std::string& kind = t[0];
        if (kind == "profile") {
            if (!to.profiles) return;
            if (t[1] == "user_custom_instructions") {
                if (value->is_string()) set_custom_free_text(to, value->get<std::string>());
                return;
            }
            to.profiles->update_profile({{t[1], *value}});
        } else if (kind == "profile_list") {
            if (!to.profiles) return;
            json list = json::array();
            if (value->is_string()) {
                for (const std::string& piece : split_commas(value->get<std::string>()))
                    if (const std::string p = trim(piece); !p.empty()) list.push_back(p);
            } else if (value->is_array()) {
                list = *value;
            } else {
                return;
            }
            to.profiles->update_profile({{t[1], list}});
        } else if (kind == "config") {
            if (to.config && t.size() >= 3) set_config(*to.config, t[1], t[2], *value);
        } else if (kind == "config_range") {
            if (!to.config || t.size() < 4 || !value->is_object()) return;
            const json s = value->value("start", json()), e = value->value("end", json());
            if (!s.is_string() || !e.is_string()) return;
            set_config(*to.config, t[1], t[2], s);
            set_config(*to.config, t[1], t[3], e);
        } else if (kind == "custom_instr") {
            set_custom_instruction(to, t[1], *value);
        }
    } catch (...) {
        // A setup answer that cannot be written is dropped: the wizard goes on.
    }
}

bool answer_differs_from_stored(const QuestionWidget& widget, const AnswerTargets& to) {
    try {
        const std::vector<std::string>& t = widget.record().target;
        const std::optional<json> value = widget.value();
        if (!value || t.empty()) return false;
        if (t[0] == "config" && t.size() >= 3) {
            if (!to.config) return false;
            const settings::Entry* e = config_entry(t[1], t[2]);
            if (!e) return false;
            const json stored = e->get_json(*to.config);
            if (widget.kind() == ob::TYPE_DAYS) return day_numbers(stored) != day_numbers(*value);
            return stored != *value;
        }
        if (t[0] == "config_range" && t.size() >= 4) {
            if (!to.config || !value->is_object()) return false;
            const settings::Entry* s = config_entry(t[1], t[2]);
            const settings::Entry* e = config_entry(t[1], t[3]);
            if (!s || !e) return false;
            return s->get_json(*to.config) != value->value("start", json()) ||
                   e->get_json(*to.config) != value->value("end", json());
        }
        return true;
    } catch (...) {
        return true;
    }
}

}  // namespace orvane::gui::onboarding
