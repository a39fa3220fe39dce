#include "gui/preferences/settings/focus_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>
#include <thread>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/mic_settings.h"
#include "core/settings.h"
#include "core/worker_threads.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "dictation/local_model.h"
#include "dictation/microphones.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/section_kit.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::settings_page {

namespace {

using surfaces::CollapsibleSection;
namespace st = orvane::settings;

constexpr char kHeadingStyle[] =
    "QLabel { color: #aeb6c2; font-size: 12px; font-weight: 700; margin-top: 8px; background: transparent; }";
constexpr char kSmallStyle[] = "QLabel { color: #6E7480; font-size: 11px; background: transparent; }";
constexpr char kFieldLabelStyle[] = "QLabel { color: #aeb6c2; font-size: 12px; background: transparent; }";

constexpr char kSelfCareIntro[] =
    "Wellbeing nudges for long screen sessions.  They only count time you're actually at the computer, and stepping "
    "away resets the clock.";
constexpr char kCaptureIntro[] =
    "Press a global hotkey from anywhere, even with another app focused, to pop up a little window, speak a thought, "
    "and drop it straight into Brain Dump.  Enter saves, Esc cancels.";
constexpr char kCaptureShortcut[] =
    "Set its shortcut under <b>Keyboard shortcuts</b> below: click the row and press your keys.";
constexpr char kQuickAddText[] =
    "Press a hotkey from anywhere to type a task straight onto today's list.  Enter adds, Esc cancels.";
constexpr char kShortcutBelow[] = "Set its shortcut under <b>Keyboard shortcuts</b> below.";
constexpr char kHelmText[] =
    "A dimmed overlay you summon with a hotkey.  Glance at your mission + focus time, fire quick actions, or just "
    "talk to Orvane, all without opening the full dashboard.  Esc closes it.";
constexpr char kHelmShortcut[] =
    "Default shortcut: <b>Ctrl + Alt + H</b>.  Change it under <b>Keyboard shortcuts</b> below.";
constexpr char kScreenshotText[] =
    "Press the hotkey, drag a box around anything on screen, and ask Orvane about it: explain an error, summarize a "
    "doc, fix code, draft a reply.  The answer lands in your chat.";
constexpr char kWriteText[] =
    "Ctrl+Alt+W writes generated text into your focused field; Ctrl+Alt+R rewrites your current selection in a "
    "chosen tone, in place.  Both also live behind the gear on the popup.";
constexpr char kMicText[] = "If the mic button isn't hearing you, select your headset or preferred microphone here and save.";
constexpr char kModelText[] =
    "Orvane transcribes in the cloud by default, which is the fastest and most accurate. The model below is the "
    "on-device fallback, used when you're offline or not signed in. It downloads once, the first time it is needed, "
    "and Orvane asks before fetching a bigger one.";
constexpr char kTypingText[] =
    "When you dictate into another app the words are typed in rather than pasted, so whatever you had copied is "
    "still on your clipboard afterwards. A few things cannot be typed safely, like anything with a line break, "
    "because that would press Enter and send a chat message. Those are pasted, and then your clipboard is put back "
    "the way it was.";
constexpr char kDictionaryText[] =
    "Each entry is something you say and what Orvane should write for it. Say a short phrase such as \"my email\" "
    "and Orvane types out your whole e-mail address at once, without a trip to the cloud. Leave the second box empty "
    "and Orvane only makes sure that word is spelled right, which suits names and jargon. Orvane's own words (its "
    "name, daily mission, brain dump, co-working) are already primed. Entries apply to cloud and local "
    "transcription from the next press of the microphone, and the dictionary is switched off in a password box.";
constexpr char kKeepHistoryTip[] =
    "Stays on this computer, is never uploaded, and anything older than 30 days is dropped.";
constexpr char kHistoryTip[] = "Search it, copy one again, delete one, or clear the lot";
constexpr char kHistoryText[] =
    "Orvane keeps what you dictate so you can find it again, copy it, or delete it. It stays on this computer and is "
    "never uploaded, and anything older than 30 days is forgotten. Switch this off and no new ones are kept; anything "
    "already here stays until you clear it in the window above. You can also reach it from the Rera (Ctrl+Alt+H, "
    "then Dictations) or from the chevron on the dictation pill while you are talking.";
constexpr char kCustomPlaceholder[] = "e.g. make it sound friendly, or turn it into bullet points";
constexpr char kHelmTip[] = "Open the Rera overlay now so you can see what it does.";

QLabel* focus_label(const QString& text, const char* style = nullptr, bool wrap = false, bool rich = false) {
    auto* l = new QLabel(text);
    l->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
    l->setWordWrap(wrap);
    if (style) theme::palettes::set_stylesheet(l, QString::fromLatin1(style));
    return l;
}

QPushButton* focus_secondary(const QString& text) {
    auto* b = new QPushButton(text);
    b->setProperty("secondary", true);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QComboBox* focus_choices(const std::vector<std::pair<const char*, const char*>>& items) {
    auto* combo = new QComboBox;
    for (const auto& [label, data] : items) combo->addItem(QString::fromUtf8(label), QString::fromLatin1(data));
    return combo;
}

QFormLayout* focus_form(QWidget* host, int spacing) {
    auto* form = new QFormLayout(host);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(spacing);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

QVBoxLayout* focus_column(QWidget* host) {
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    return box;
}

QString stored_text(const json& stored) {
    return stored.is_string() ? QString::fromStdString(stored.get<std::string>()) : QString();
}

// The stored word among the list's items, compared in lower case or as it
// stands; anything else is the item `fallback` names (the first when empty).
Conversion word_in(const QComboBox* combo, bool lower, const QString& fallback = {}) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemData(i).toString();
    Conversion c;
    c.to_shown = [items, lower, fallback](const json& stored) -> QVariant {
        QString v = stored_text(stored).trimmed();
        if (lower) v = v.toLower();
        if (items.contains(v)) return v;
        return fallback.isEmpty() ? items.value(0) : fallback;
    };
    return c;
}

// A text field that shows its default for an empty value and saves the
// trimmed text, or the default for an emptied field.
Conversion text_or_default(const QString& fallback) {
    Conversion c;
    c.to_shown = [fallback](const json& stored) -> QVariant {
        const QString v = stored_text(stored);
        return v.trimmed().isEmpty() ? fallback : v;
    };
    c.to_stored = [fallback](const QVariant& shown) -> json {
        const QString v = shown.toString().trimmed();
        return (v.isEmpty() ? fallback : v).toStdString();
    };
    return c;
}

// Starts the work on a held thread of its own, named for crash reports.
void start_named(const char* name, std::function<void()> work) { workers::start(name, std::move(work)); }

// Runs once, the first time the watched widget shows.
class FirstShow final : public QObject {
public:
    FirstShow(QWidget* watched, std::function<void()> fn) : QObject(watched), fn_(std::move(fn)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && fn_) {
            auto fn = std::move(fn_);
            fn_ = nullptr;
            watched->removeEventFilter(this);
            fn();
        }
        return false;
    }

private:
    std::function<void()> fn_;
};

struct ReminderRow {
    const char* label;
    const st::Setting<bool>* enabled;
    const st::Setting<int>* minutes;
};

}  // namespace

// ------------------------------------------------------------ free helpers

const std::vector<int>& self_care_minutes() {
    static const std::vector<int> values = {15, 20, 30, 45, 60, 90, 120, 180};
    return values;
}

QString whisper_model_item(const char* name, const char* description) {
    return QString::fromUtf8(name) + QStringLiteral("  -  ") + QString::fromUtf8(description);
}

int saved_mic_row(const std::vector<dictation::InputDevice>& devices, const json& saved_name,
                  const json& saved_index) {
    const std::string name = stored_text(saved_name).trimmed().toStdString();
    if (!name.empty()) {
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == name) return static_cast<int>(i) + 1;
        // That microphone is not here now: the system default, the name kept.
        return 0;
    }
    if (saved_index.is_number_integer()) {
        const long long index = saved_index.get<long long>();
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (devices[i].index == index) return static_cast<int>(i) + 1;
    }
    return 0;
}

// ------------------------------------------------------------------ class

FocusSettings::FocusSettings(controls::UiPorts& ui, FocusWindow window, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)) {
    if (!w_.list_input_devices || !w_.on_whisper_model_changed)
        throw std::invalid_argument("the Focus sections need the microphone listing and the offline model handler");
}

void FocusSettings::install(SettingsServices& services) {
    QPointer<FocusSettings> self(this);
    const auto add = [&](const char* title, CollapsibleSection* (FocusSettings::*make)(SettingsPage&, QWidget*)) {
        services.sections[QString::fromLatin1(title)] = [self, make](SettingsPage& page, QWidget* p) {
            return self ? (self.data()->*make)(page, p) : nullptr;
        };
    };
    add(kSelfCareTitle, &FocusSettings::make_self_care_section);
    add(kQuickCaptureTitle, &FocusSettings::make_quick_capture_section);
    add(kVoiceInputTitle, &FocusSettings::make_voice_input_section);
    add(kSummariesTitle, &FocusSettings::make_summaries_section);
}

CollapsibleSection* FocusSettings::new_section(const QString& title, QWidget* parent) const {
    return new CollapsibleSection(
        title, parent, surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
}

QWidget* FocusSettings::over() const { return page_ && page_->settings_root ? page_->settings_root->window() : nullptr; }

void FocusSettings::warn(const QString& text) {
    try {
        if (QWidget* w = over()) ui_.toast(w, QStringLiteral("warning"), text);
    } catch (const std::exception&) {
        log_caught("focus settings toast");
    }
}

// ------------------------------------------------------------------ SELF-CARE

CollapsibleSection* FocusSettings::make_self_care_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    self_care_built_ = false;
    self_care_children_.clear();
    auto* section = new_section(QString::fromLatin1(kSelfCareTitle), parent);
    auto* host = new QWidget;
    auto* box = focus_column(host);

    box->addWidget(focus_label(QString::fromLatin1(kSelfCareIntro), kMutedSmallLabelStyle, true));

    // The switch is written first (the binding's own handler), then its
    // dependents follow; a change made elsewhere greys them the same way.
    auto* master = new QCheckBox(QStringLiteral("Enable self-care reminders"));
    page.bind(st::self_care_enabled, master, {}, BindOptions{.on_shown = [this] {
                                                     if (self_care_built_) sync_self_care_enabled();
                                                 }});
    connect(master, &QCheckBox::toggled, this, [this] { sync_self_care_enabled(); });
    page.register_setting_target(QString::fromLatin1(kSelfCareAnchor), master);
    box->addWidget(master);
    box->addWidget(page.setting_conflict_slot({QString::fromLatin1(kSelfCareAnchor)}));
    c_.self_care = master;

    auto* style_row = new QHBoxLayout;
    style_row->setSpacing(8);
    auto* style_label = focus_label(QStringLiteral("Show it as:"), kMutedSmallLabelStyle);
    auto* style = focus_choices({{"Full-screen break (take a break now)", "overlay"},
                                 {"Gentle toast (soft top-of-window nudge)", "toast"}});
    page.bind(st::self_care_style, style, word_in(style, true));
    style_row->addWidget(style_label);
    style_row->addWidget(style, 1);
    box->addLayout(style_row);
    c_.style_label = style_label;
    c_.style = style;
    self_care_children_ = {style_label, style};

    auto* rows = new QWidget;
    auto* form = focus_form(rows, 8);
    const ReminderRow reminders[3] = {
        {"Stand up / stretch every:", &st::self_care_posture_enabled, &st::self_care_posture_minutes},
        {"Eye rest (20-20-20) every:", &st::self_care_eyerest_enabled, &st::self_care_eyerest_minutes},
        {"Water reminder every:", &st::self_care_water_enabled, &st::self_care_water_minutes},
    };
    ConfigManager* config = page.config();
    for (int i = 0; i < 3; ++i) {
        const ReminderRow& r = reminders[i];
        auto* label = focus_label(QString::fromUtf8(r.label));
        auto* on = new QCheckBox(QStringLiteral("On"));
        page.bind(*r.enabled, on);
        // An empty or zero saved interval reads as the row's default; one
        // off the list joins it, so opening Settings changes nothing.
        const int saved = config ? r.minutes->get(*config) : r.minutes->fallback();
        auto* minutes = controls::choice_combo(self_care_minutes(), saved,
                                               [](int n) { return QStringLiteral("%1 min").arg(n); });
        QPointer<QComboBox> m(minutes);
        page.bind_control(
            *r.minutes, minutes, [m] { return m ? m->currentData() : QVariant(); },
            [m](const QVariant& v) {
                if (!m) return;
                bool ok = false;
                const int n = v.toInt(&ok);
                if (!ok) return;
                int at = m->findData(n);
                if (at < 0) {
                    at = 0;
                    while (at < m->count() && m->itemData(at).toInt() < n) ++at;
                    m->insertItem(at, QStringLiteral("%1 min").arg(n), n);
                }
                m->setCurrentIndex(at);
            });
        connect(minutes, &QComboBox::currentIndexChanged, this, [this, minutes] {
            if (page_) page_->commit(minutes);
        });
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(on);
        h->addWidget(minutes);
        h->addStretch(1);
        form->addRow(label, line);
        c_.reminder_labels[i] = label;
        c_.reminder_on[i] = on;
        c_.reminder_minutes[i] = minutes;
        self_care_children_.insert(self_care_children_.end(), {label, on, minutes});
    }
    box->addWidget(rows);

    section->addWidget(host);
    self_care_built_ = true;
    sync_self_care_enabled();
    return section;
}

void FocusSettings::sync_self_care_enabled() {
    ++self_care_syncs_;
    const bool on = c_.self_care && c_.self_care->isChecked();
    for (const auto& w : self_care_children_) {
        try {
            if (w) w->setEnabled(on);
        } catch (const std::exception&) {
            log_caught("self-care dependents");
        }
    }
}

// -------------------------------------------------------------- QUICK CAPTURE

CollapsibleSection* FocusSettings::make_quick_capture_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    auto* section = new_section(QString::fromLatin1(kQuickCaptureTitle), parent);
    auto* host = new QWidget;
    auto* box = focus_column(host);
    const auto check = [&](const char* text, const settings::Entry& entry) {
        auto* b = new QCheckBox(QString::fromUtf8(text));
        page.bind(entry, b);
        box->addWidget(b);
        return b;
    };
    const auto heading = [&](const char* text) { box->addWidget(focus_label(QString::fromUtf8(text), kHeadingStyle)); };
    const auto small = [&](const char* text, bool rich = false) {
        box->addWidget(focus_label(QString::fromUtf8(text), kSmallStyle, true, rich));
    };

    box->addWidget(focus_label(QString::fromLatin1(kCaptureIntro), kMutedSmallLabelStyle, true));
    c_.quick_capture = check("Enable voice quick-capture", st::quick_capture_enabled);

    auto* mode_row = new QHBoxLayout;
    mode_row->setSpacing(8);
    auto* mode = focus_choices(
        {{"Save automatically (just speak)", "auto"}, {"Review before saving (edit + Enter)", "review"}});
    page.bind(st::quick_capture_mode, mode, word_in(mode, true));
    mode_row->addWidget(focus_label(QStringLiteral("When you finish:"), kMutedSmallLabelStyle));
    mode_row->addWidget(mode, 1);
    box->addLayout(mode_row);
    c_.capture_mode = mode;

    c_.polish = check("Clean up transcription with AI (fixes mishears + punctuation)", st::quick_capture_polish);
    page.register_setting_target(QString::fromLatin1(kQuickCapturePolishAnchor), c_.polish);
    box->addWidget(page.setting_conflict_slot({QString::fromLatin1(kQuickCapturePolishAnchor)}));
    c_.smart_route = check("Smart-route (sort it + offer to set reminders automatically)", st::quick_capture_smart_route);
    small(kCaptureShortcut, true);

    heading("Text quick-add");
    c_.quick_add = check("Enable text quick-add", st::quick_add_enabled);
    small(kQuickAddText);
    small(kShortcutBelow, true);

    heading("The Rera (overlay)");
    c_.helm = check("Enable the Rera overlay", st::helm_enabled);
    small(kHelmText);
    small(kHelmShortcut, true);
    auto* helm = focus_secondary(QStringLiteral("Show me the Rera"));
    helm->setToolTip(QString::fromLatin1(kHelmTip));
    helm->setEnabled(static_cast<bool>(w_.show_helm));
    connect(helm, &QPushButton::clicked, this, [this] {
        try {
            if (w_.show_helm) w_.show_helm();
        } catch (const std::exception&) {
            log_caught("show the Rera");
        }
    });
    box->addWidget(helm, 0, Qt::AlignLeft);
    c_.show_helm = helm;

    heading("Screenshot \u2192 AI help");
    c_.screenshot_assist = check("Enable screenshot \u2192 AI help", st::screenshot_assist_enabled);
    small(kScreenshotText);
    small(kShortcutBelow, true);

    heading("Write into field & rewrite selection");
    c_.auto_insert = check("Auto-insert: skip the review step and paste straight in", st::write_auto_insert);
    small(kWriteText);

    // Saved as typed (trimmed), never checked or rebound here: the
    // KEYBOARD SHORTCUTS rows capture and rebind the same two keys.
    const auto hotkey_row = [&](const char* label, const st::Setting<std::string>& entry) {
        const QString fallback = QString::fromStdString(entry.fallback());
        auto* field = new QLineEdit;
        field->setPlaceholderText(fallback);
        page.bind(entry, field, text_or_default(fallback));
        connect(field, &QLineEdit::editingFinished, this, [this, field, fallback] {
            const QString t = field->text().trimmed();
            const QString shown = t.isEmpty() ? fallback : t;
            if (shown == field->text() || !page_) return;
            {
                const QSignalBlocker block(field);
                field->setText(shown);
            }
            page_->mark_synced(field);
        });
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(focus_label(QString::fromUtf8(label), kFieldLabelStyle));
        row->addWidget(field, 1);
        box->addLayout(row);
        return field;
    };
    c_.write_hotkey = hotkey_row("Write hotkey", st::write_field_hotkey);
    c_.rewrite_hotkey = hotkey_row("Rewrite hotkey", st::rewrite_hotkey);

    section->addWidget(host);
    return section;
}

// ---------------------------------------------------------------- VOICE INPUT

CollapsibleSection* FocusSettings::make_voice_input_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    auto* section = new_section(QString::fromLatin1(kVoiceInputTitle), parent);
    auto* host = new QWidget;
    // A grid rather than a form: a form layout measures its long wrapped
    // texts a line short and squeezes them.
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    struct Rows {
        QGridLayout* grid;
        int next = 0;
        // A list keeps its own width, as in the other sections' forms.
        void add(QWidget* label, QWidget* field) {
            grid->addWidget(label, next, 0, Qt::AlignLeft | Qt::AlignVCenter);
            if (qobject_cast<QComboBox*>(field)) grid->addWidget(field, next++, 1, Qt::AlignLeft | Qt::AlignVCenter);
            else grid->addWidget(field, next++, 1);
        }
        void add(QWidget* wide) { grid->addWidget(wide, next++, 0, 1, 2); }
    } form{grid};

    // 1. The microphone: System Default until the listing comes back.
    auto* mic = new QComboBox;
    mic->addItem(QString::fromLatin1(kSystemDefaultMic), QVariant());
    QPointer<QComboBox> m(mic);
    page.bind_control(
        st::mic_device_name, mic, [m] { return m && m->currentIndex() > 0 ? m->currentText() : QString(); },
        [m](const QVariant& v) {
            if (!m) return;
            const QString name = v.toString().trimmed();
            const int at = name.isEmpty() ? 0 : m->findText(name, Qt::MatchExactly);
            m->setCurrentIndex(at < 0 ? 0 : at);
        });
    connect(mic, &QComboBox::currentIndexChanged, this, [this](int row) { on_mic_changed(row); });
    form.add(focus_label(QStringLiteral("Microphone:")), mic);
    c_.microphone = mic;
    // A first start of the audio library can take a second: the listing
    // waits until the list is on screen and runs off the GUI thread.
    new FirstShow(mic, [this] { start_mic_listing(); });

    form.add(focus_label(QString::fromLatin1(kMicText), kMutedSmallLabelStyle, true));
    form.add(focus_label(QString::fromLatin1(kModelText), kMutedSmallLabelStyle, true));

    // 4. The offline model; a saved name off the list shows the first and
    //    stays saved.
    auto* model = new QComboBox;
    for (const auto& info : dictation::WHISPER_MODELS)
        model->addItem(whisper_model_item(info.name, info.label), QString::fromUtf8(info.name));
    page.bind(st::voice_whisper_model, model, word_in(model, false), BindOptions{.write_on_change = false});
    connect(model, &QComboBox::currentIndexChanged, this, [this] { on_model_changed(); });
    form.add(focus_label(QStringLiteral("Offline model:")), model);
    c_.offline_model = model;

    // 5-7. The dictation style, the custom instruction while it is chosen,
    //      and the note slot.
    auto* style = focus_choices({{"Off (paste exactly what I said)", "off"},
                                 {"Clean up (fix mishears + punctuation)", "cleanup"},
                                 {"Professional", "professional"},
                                 {"Casual", "casual"},
                                 {"Concise", "concise"},
                                 {"Custom instruction\u2026", "custom"}});
    c_.dictation_style = style;
    page.bind(st::dictation_style, style, word_in(style, false, QStringLiteral("cleanup")),
              BindOptions{.on_shown = [this] { show_custom_row(); }});
    connect(style, &QComboBox::currentIndexChanged, this, [this] { on_dictation_style_changed(); });
    page.register_setting_target(QString::fromLatin1(kDictationStyleAnchor), style);
    form.add(focus_label(QStringLiteral("Dictation style:")), style);

    auto* custom = new QLineEdit;
    custom->setPlaceholderText(QString::fromLatin1(kCustomPlaceholder));
    Conversion trimmed;
    trimmed.to_stored = [](const QVariant& shown) -> json { return shown.toString().trimmed().toStdString(); };
    page.bind(st::dictation_style_custom, custom, std::move(trimmed));
    auto* custom_label = focus_label(QStringLiteral("Custom instruction:"));
    form.add(custom_label, custom);
    c_.custom_label = custom_label;
    c_.custom_instruction = custom;
    show_custom_row();
    form.add(page.setting_conflict_slot({QString::fromLatin1(kDictationStyleAnchor)}));

    form.add(focus_label(QString::fromLatin1(kTypingText), kMutedSmallLabelStyle, true));

    // 9-10. The dictionary.
    auto* words = new QWidget;
    auto* words_row = new QHBoxLayout(words);
    words_row->setContentsMargins(0, 0, 0, 0);
    auto* dictionary = focus_secondary(QStringLiteral("Open dictation dictionary"));
    dictionary->setEnabled(static_cast<bool>(w_.open_dictionary_window));
    connect(dictionary, &QPushButton::clicked, this, [this] { open_dictation_dictionary(); });
    words_row->addWidget(dictionary);
    words_row->addStretch(1);
    form.add(focus_label(QStringLiteral("My words:")), words);
    c_.open_dictionary = dictionary;
    c_.dictionary_text = focus_label(QString::fromLatin1(kDictionaryText), kMutedSmallLabelStyle, true);
    form.add(c_.dictionary_text);

    // 11-13. The history.
    auto* keep = new QCheckBox(QStringLiteral("Keep a history of what I dictate"));
    keep->setToolTip(QString::fromLatin1(kKeepHistoryTip));
    page.bind(st::dictation_history_enabled, keep);
    form.add(keep);
    c_.keep_history = keep;
    auto* yours = new QWidget;
    auto* yours_row = new QHBoxLayout(yours);
    yours_row->setContentsMargins(0, 0, 0, 0);
    auto* history = focus_secondary(QStringLiteral("See everything I have dictated"));
    history->setToolTip(QString::fromLatin1(kHistoryTip));
    history->setEnabled(static_cast<bool>(w_.show_history_popup));
    connect(history, &QPushButton::clicked, this, [this] { open_dictation_history(); });
    yours_row->addWidget(history);
    yours_row->addStretch(1);
    form.add(focus_label(QStringLiteral("Your dictations:")), yours);
    c_.open_history = history;
    form.add(focus_label(QString::fromLatin1(kHistoryText), kMutedSmallLabelStyle, true));

    section->addWidget(host);
    return section;
}

void FocusSettings::show_custom_row() {
    if (!c_.custom_label || !c_.custom_instruction || !c_.dictation_style) return;
    const bool custom = c_.dictation_style->currentData().toString() == QLatin1String("custom");
    // An empty grid row takes no room and no spacing.
    c_.custom_label->setVisible(custom);
    c_.custom_instruction->setVisible(custom);
}

void FocusSettings::on_dictation_style_changed() {
    // The binding wrote the style first; the instruction's text stays saved.
    show_custom_row();
}

void FocusSettings::on_model_changed() {
    if (!page_ || !c_.offline_model) return;
    try {
        w_.on_whisper_model_changed(c_.offline_model);
    } catch (const std::exception&) {
        log_caught("offline model change");
    }
    page_->mark_synced(c_.offline_model);
}

void FocusSettings::on_mic_changed(int row) {
    if (!page_ || !c_.microphone) return;
    const bool system_default = row <= 0;
    const std::string name = system_default ? std::string() : c_.microphone->itemText(row).toStdString();
    page_->autosave(st::mic_device_name, json(name));
    page_->autosave(st::mic_device_index,
                    system_default ? json(nullptr) : json(c_.microphone->itemData(row).toInt()));
    page_->mark_synced(c_.microphone);
}

void FocusSettings::start_mic_listing() {
    if (!page_) return;
    auto list = w_.list_input_devices;
    auto hop = page_->services().shell.run_on_main;
    QPointer<FocusSettings> self(this);
    start_named("mic-list", [list = std::move(list), hop = std::move(hop), self] {
        std::vector<dictation::InputDevice> devices;
        try {
            devices = list();
        } catch (const std::exception& e) {
            // System Default stays alone.
            log::infof("microphone list failed: %s", std::string(e.what()));
            return;
        } catch (...) {
            log::infof("microphone list failed: %s", caught_kind());
            return;
        }
        if (!hop) return;
        hop([self, devices = std::move(devices)] {
            if (self) self->take_input_devices(devices);
        });
    });
}

void FocusSettings::take_input_devices(const std::vector<dictation::InputDevice>& devices) {
    ++mic_listings_;
    QComboBox* mic = c_.microphone;
    if (!mic || !page_) return;
    ConfigManager* config = page_->config();
    {
        const QSignalBlocker block(mic);
        while (mic->count() > 1) mic->removeItem(mic->count() - 1);
        for (const auto& d : devices) mic->addItem(QString::fromStdString(d.name), d.index);
        json name, index;
        if (config) {
            name = st::mic_device_name.get_json(*config);
            index = st::mic_device_index.get_json(*config);
        }
        mic->setCurrentIndex(saved_mic_row(devices, name, index));
    }
    // Showing the saved device is no change of the person's.
    page_->mark_synced(mic);
}

// ------------------------------------------------------------ the two windows

void FocusSettings::open_dictation_dictionary() {
    DictationDictionary* store = nullptr;
    try {
        if (w_.window_dictionary) store = w_.window_dictionary();
    } catch (const std::exception&) {
        store = nullptr;
    }
    if (!store) {
        warn(QString::fromLatin1(kNoDictionaryToast));
        return;
    }
    try {
        if (w_.open_dictionary_window) w_.open_dictionary_window(*store, over());
    } catch (const std::exception&) {
        // The window is the dictation area's; nothing here to put right.
        log_caught("dictation dictionary window");
    }
}

void FocusSettings::open_dictation_history() {
    DictationHistory* history = nullptr;
    try {
        if (w_.window_history) history = w_.window_history();
    } catch (const std::exception&) {
        history = nullptr;
    }
    if (!history) {
        warn(QString::fromLatin1(kNoHistoryToast));
        return;
    }
    try {
        if (!w_.show_history_popup) return;
        // Held while it shows; opening again replaces the one held.
        history_popup_ = w_.show_history_popup(*history, over());
    } catch (const std::exception& e) {
        log::infof(kHistoryFailedLog, std::string(e.what()));
    } catch (...) {
        log::infof(kHistoryFailedLog, caught_kind());
    }
}

// ---------------------------------------------------- DAILY & WEEKLY SUMMARIES

CollapsibleSection* FocusSettings::make_summaries_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    auto* section = new_section(QString::fromLatin1(kSummariesTitle), parent);
    auto* host = new QWidget;
    auto* form = focus_form(host, 10);
    ConfigManager* config = page.config();

    auto* daily = new QCheckBox(QStringLiteral("Send daily summary notification"));
    page.bind(st::daily_summary_enabled, daily);
    form->addRow(daily);
    c_.daily_summary = daily;

    const QString saved = config ? QString::fromStdString(st::daily_summary_time.get(*config))
                                 : QString::fromStdString(st::daily_summary_time.fallback());
    auto* time = time_combo(saved);
    Conversion at;
    at.to_shown = [](const json& stored) -> QVariant { return time_combo_choice(stored_text(stored)); };
    page.bind(st::daily_summary_time, time, std::move(at));
    form->addRow(focus_label(QStringLiteral("Send at:")), time);
    c_.summary_time = time;

    auto* weekly = new QCheckBox(QStringLiteral("Send weekly summary (Monday morning)"));
    page.bind(st::weekly_summary_enabled, weekly);
    form->addRow(weekly);
    c_.weekly_summary = weekly;

    section->addWidget(host);
    return section;
}

}  // namespace orvane::gui::settings_page
