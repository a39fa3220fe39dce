// The card "Block whole categories": ready-made categories switched on and
// off as one rule each, each with its own block hours, the ticking of a
// category the person's own lists already cover, and the switch of the
// filtering DNS resolver.  Changing the computer's DNS and the hosts file
// runs on the page's worker; the switch waits, disabled, for the answer.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/caught.h"
#include "core/config_manager.h"
#include "gui/companion_chat/companion/seams.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/nudges/rules/text_helpers.h"
#include "gui/theme/palettes.h"
#include "monitor/block_categories.h"
#include "monitor/block_windows.h"
#include "monitor/dns_apply.h"
#include "monitor/dns_filter.h"
#include "core/rule_words.h"

namespace orvane::gui::rules {

namespace {

namespace ps = orvane::gui::theme::palettes;
namespace cats = orvane::block_categories;

constexpr char kTeal[] = "#18C8C8";
constexpr char kAmber[] = "#F2C230";
constexpr char kGreyText[] = "#6E7480";
constexpr char kSoftText[] = "#A7ADB8";
constexpr char kDnsWaiting[] = "Give me a moment, I am changing this computer's DNS.";

QLabel* small_line(const QString& text, const char* colour, int indent, QWidget* parent, int bottom = 0,
                   int top = 0) {
    auto* label = plain_label(text, parent);
    label->setWordWrap(true);
    ps::set_stylesheet(label, QStringLiteral("color: %1; font-size: 11px; margin-left: %2px; margin-bottom: %3px; "
                                             "margin-top: %4px;")
                                  .arg(QLatin1String(colour))
                                  .arg(indent)
                                  .arg(bottom)
                                  .arg(top));
    return label;
}

std::string upper_first(std::string s) {
    if (!s.empty()) s = QString::fromStdString(s).left(1).toUpper().toStdString() + s.substr(1);
    return s;
}

std::string lower_first(std::string s) {
    if (!s.empty()) s = QString::fromStdString(s).left(1).toLower().toStdString() + s.substr(1);
    return s;
}

std::vector<std::string> enabled_keys(const ConfigManager& config) {
    std::vector<std::string> out;
    const json v = config.get({"categories", "blocked"}, json::array());
    if (!v.is_array()) return out;
    for (const json& k : v)
        if (k.is_string() && !k.get<std::string>().empty()) out.push_back(k.get<std::string>());
    return out;
}

std::string joined_labels(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) {
        const cats::Category* c = cats::find(k);
        out += (out.empty() ? "" : ", ") + std::string(c ? c->label : k.c_str());
    }
    return out;
}

std::string norm_app(std::string s) {
    s = QString::fromStdString(s).trimmed().toLower().toStdString();
    if (s.size() >= 4 && s.compare(s.size() - 4, 4, ".exe") == 0) s.resize(s.size() - 4);
    return s;
}

std::string norm_site(std::string s) {
    s = QString::fromStdString(s).trimmed().toLower().toStdString();
    if (s.rfind("www.", 0) == 0) s = s.substr(4);
    return s;
}

}  // namespace

// ------------------------------------------------------------------ the card

QGroupBox* RulesPage::make_categories_card() {
    auto* card = new QGroupBox(QStringLiteral("Block whole categories"));
    card->setObjectName(QStringLiteral("categoriesCard"));
    auto* col = new QVBoxLayout(card);
    col->setSpacing(6);
    col->addWidget(muted_label(QStringLiteral("Flip one of these on to block an entire class of things at once, e.g. "
                                              "all video games, or all shopping sites.  Apps and websites in it are "
                                              "blocked the way you chose at the top of this page (websites need "
                                              "admin)."),
                               card));
    const std::vector<std::string> on = w_.config() ? enabled_keys(*w_.config()) : std::vector<std::string>{};
    const json windows = w_.config() ? w_.config()->get({"categories", "block_windows"}, json::object()) : json::object();
    for (const cats::Category& c : cats::CATEGORIES()) {
        const std::string key = c.key;
        auto* row = new QWidget(card);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(QString::fromUtf8(c.label).replace(QLatin1Char('&'), QStringLiteral("&&")), row);
        box->setObjectName(q("category_" + key));
        box->setChecked(std::find(on.begin(), on.end(), key) != on.end());
        connect(box, &QCheckBox::toggled, this, [this, key](bool checked) { on_category_toggled(key, checked); });
        h->addWidget(box);
        h->addStretch(1);
        auto* hours = new QPushButton(QString::fromUtf8(rule_words::BLOCK_HOURS_BUTTON), row);
        hours->setProperty("secondary", true);
        connect(hours, &QPushButton::clicked, this, [this, key] { edit_category_hours(key); });
        h->addWidget(hours);
        col->addWidget(row);
        category_checkboxes[key] = box;
        category_hour_buttons[key] = hours;

        auto* hours_line = small_line(QString(), kTeal, 24, card);
        category_hours_labels[key] = hours_line;
        apply_hours_label(hours_line, windows.is_object() && windows.contains(key) ? windows.at(key) : json());
        col->addWidget(hours_line);
        col->addWidget(small_line(QString::fromUtf8(c.blurb), kGreyText, 24, card, 4));
        if (dns_filter::supports(key)) {
            if (key == "adult")
                col->addWidget(make_dns_filter_block(key));
            else
                col->addWidget(make_dns_pointer_line(key));
        }
    }
    refresh_dns_coverage();
    if (dns_switch && w_.config() && dns_filter::is_on(*w_.config())) {
        const QPointer<RulesPage> self(this);
        QTimer::singleShot(1200, this, [self] {
            if (self) self->refresh_dns_filter_status();
        });
    }
    return card;
}

void RulesPage::apply_hours_label(QLabel* label, const json& window) {
    if (!label) return;
    const bool on = window.is_object() && window.value("enabled", false) == true;
    if (!on) {
        label->clear();
        label->hide();
        return;
    }
    const std::string text = fmt_block_window(window);
    const bool finished = block_windows::is_expired(window);
    const std::string shown = upper_first(finished ? text : block_windows::only(text));
    label->setText(q(shown));
    ps::set_stylesheet(label, QStringLiteral("color: %1; font-size: 11px; margin-left: 24px;")
                                  .arg(QLatin1String(finished ? kGreyText : kTeal)));
    label->show();
}

void RulesPage::on_category_toggled(const std::string& key, bool on) {
    if (!w_.config()) return;
    w_.config()->update([&](json& tree) {
        json& sec = tree["categories"];
        if (!sec.is_object()) sec = json::object();
        json list = sec.contains("blocked") && sec.at("blocked").is_array() ? sec.at("blocked") : json::array();
        json kept = json::array();
        bool present = false;
        for (const json& k : list) {
            const bool same = k.is_string() && k.get<std::string>() == key;
            present = present || same;
            if (!same || on) kept.push_back(k);
        }
        if (on && !present) kept.push_back(key);
        sec["blocked"] = kept;
    });
    refresh_dns_coverage();
    sync_hosts_soon();
}

void RulesPage::edit_category_hours(const std::string& key) {
    if (!w_.config()) return;
    const cats::Category* c = cats::find(key);
    const json windows = w_.config()->get({"categories", "block_windows"}, json::object());
    const json current = windows.is_object() && windows.contains(key) ? windows.at(key) : json();
    BlockHoursDialog dialog(c ? c->label : key, current, w_.window(), "block", "category");
    if (w_.run_dialog(dialog) != QDialog::Accepted) return;
    const json window = dialog.get_window();
    save_window_record("categories", "block_windows", key, window);
    if (auto it = category_hours_labels.find(key); it != category_hours_labels.end())
        apply_hours_label(it->second, window);
    sync_hosts_soon();
}

void RulesPage::refresh_category_checkboxes() {
    if (category_checkboxes.empty() || !w_.config()) return;
    const std::vector<std::string> on = enabled_keys(*w_.config());
    for (auto& [key, box] : category_checkboxes) {
        try {
            const QSignalBlocker quiet(box);
            box->setChecked(std::find(on.begin(), on.end(), key) != on.end());
        } catch (...) {
            log_caught("rules page: a category box");
        }
    }
    refresh_dns_coverage();
}

void RulesPage::auto_enable_full_categories() {
    if (!w_.config()) return;
    try {
        std::vector<std::string> apps;
        for (const json& v : w_.config()->get({"apps", "blocked"}, json::array()))
            if (v.is_string() && !norm_app(v.get<std::string>()).empty()) apps.push_back(norm_app(v.get<std::string>()));
        std::vector<std::string> sites;
        for (const json& v : w_.config()->get({"websites", "blocked"}, json::array()))
            if (v.is_string() && !norm_site(v.get<std::string>()).empty())
                sites.push_back(norm_site(v.get<std::string>()));
        std::vector<std::string> on = enabled_keys(*w_.config());
        std::vector<std::string> added;
        for (const cats::Category& c : cats::CATEGORIES()) {
            if (std::find(on.begin(), on.end(), c.key) != on.end()) continue;
            if (c.apps.empty() && c.sites.empty()) continue;
            const bool apps_covered = std::all_of(c.apps.begin(), c.apps.end(), [&](const std::string& raw) {
                const std::string p = norm_app(raw);
                return std::any_of(apps.begin(), apps.end(), [&](const std::string& b) {
                    return p == b || b.find(p) != std::string::npos || p.find(b) != std::string::npos;
                });
            });
            const bool sites_covered = std::all_of(c.sites.begin(), c.sites.end(), [&](const std::string& raw) {
                return std::find(sites.begin(), sites.end(), norm_site(raw)) != sites.end();
            });
            if (apps_covered && sites_covered) added.push_back(c.key);
        }
        if (added.empty()) return;
        w_.config()->update([&](json& tree) {
            json& sec = tree["categories"];
            if (!sec.is_object()) sec = json::object();
            json list = sec.contains("blocked") && sec.at("blocked").is_array() ? sec.at("blocked") : json::array();
            for (const std::string& k : added) list.push_back(k);
            sec["blocked"] = list;
        });
    } catch (...) {
        log_caught("rules page: tick covered categories");
    }
}

// ------------------------------------------------------------ the DNS filter

QWidget* RulesPage::make_dns_filter_block(const std::string& key) {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("dnsFilterBlock"));
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(24, 0, 0, 10);
    col->setSpacing(4);
    dns_switch = new QCheckBox(QStringLiteral("Also filter adult sites at the DNS level (recommended)"), block);
    dns_switch->setObjectName(QStringLiteral("dnsSwitch"));
    dns_switch->setChecked(w_.config() && dns_filter::is_on(*w_.config()));
    connect(dns_switch, &QCheckBox::toggled, this, [this](bool on) { on_dns_filter_toggled(on); });
    col->addWidget(dns_switch);

    auto* choice_row = new QWidget(block);
    auto* h = new QHBoxLayout(choice_row);
    h->setContentsMargins(20, 0, 0, 0);
    h->setSpacing(8);
    auto* by = plain_label(QStringLiteral("Filtered by"), choice_row);
    ps::set_stylesheet(by, QStringLiteral("color: %1; font-size: 11px;").arg(QLatin1String(kSoftText)));
    h->addWidget(by);
    dns_choice = new QComboBox(choice_row);
    dns_choice->setObjectName(QStringLiteral("dnsChoice"));
    const std::string chosen = w_.config() ? dns_filter::chosen(*w_.config()) : std::string(dns_filter::DEFAULT_FILTER);
    for (const std::string& k : dns_filter::choices_for(key)) {
        dns_choice->addItem(q(dns_filter::label_of(k)), q(k));
        if (k == chosen) dns_choice->setCurrentIndex(dns_choice->count() - 1);
    }
    connect(dns_choice, &QComboBox::currentIndexChanged, this, [this](int) { on_dns_choice_changed(); });
    h->addWidget(dns_choice, 1);
    col->addWidget(choice_row);

    dns_description = small_line(q(dns_filter::describe(chosen)), kGreyText, 20, block);
    col->addWidget(dns_description);
    dns_coverage = small_line(QString(), kSoftText, 20, block);
    col->addWidget(dns_coverage);
    dns_status = small_line(QString(), kTeal, 20, block);
    dns_status->setObjectName(QStringLiteral("dnsStatus"));
    dns_status->hide();
    col->addWidget(dns_status);
    for (const std::string& caveat : dns_filter::caveats())
        col->addWidget(small_line(QStringLiteral("\u2022 ") + q(caveat), kGreyText, 20, block));
    col->addWidget(small_line(q(dns_filter::how_to_undo()), kGreyText, 20, block, 0, 2));
    return block;
}

QLabel* RulesPage::make_dns_pointer_line(const std::string&) {
    auto* line = small_line(QStringLiteral("There is a DNS level filter for this too. It is the switch under Adult "
                                           "content, because ") +
                                q(lower_first(dns_filter::ONE_RESOLVER)),
                            kGreyText, 24, nullptr, 6);
    line->setObjectName(QStringLiteral("dnsPointer"));
    return line;
}

std::string RulesPage::dns_coverage_text() const {
    if (!w_.config()) return {};
    const std::vector<std::string> on = enabled_keys(*w_.config());
    if (on.empty()) return {};
    const auto [covered, rest] = dns_filter::covered_by(dns_filter::chosen(*w_.config()), on);
    std::vector<std::string> parts;
    if (!covered.empty()) parts.push_back("This filter covers " + joined_labels(covered) + ".");
    if (!rest.empty())
        parts.push_back(joined_labels(rest) + " stay on their named shortlist, which is a list of names, not a filter.");
    if (covered.empty()) parts.push_back("It does not cover anything you have switched on right now.");
    parts.push_back(dns_filter::ONE_RESOLVER);
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

void RulesPage::refresh_dns_coverage() {
    if (!dns_coverage) return;
    try {
        const std::string text = dns_coverage_text();
        dns_coverage->setText(q(text));
        dns_coverage->setVisible(!text.empty());
    } catch (...) {
        log_caught("rules page: DNS coverage");
    }
}

void RulesPage::set_dns_switch(bool on) {
    if (!dns_switch) return;
    const QSignalBlocker quiet(dns_switch);
    dns_switch->setChecked(on);
}

void RulesPage::show_dns_message(const QString& text, bool good) {
    if (!dns_status) return;
    dns_status->setText(text);
    ps::set_stylesheet(dns_status, QStringLiteral("color: %1; font-size: 11px; margin-left: 20px;")
                                       .arg(QLatin1String(good ? kTeal : kAmber)));
    dns_status->setVisible(!text.isEmpty());
}

void RulesPage::set_dns_busy(bool busy) {
    dns_busy_ = busy;
    if (dns_switch) dns_switch->setEnabled(!busy);
    if (dns_choice) dns_choice->setEnabled(!busy);
}

namespace {

dns_apply::Result dns_call(ConfigManager& config, bool apply) {
    try {
        return apply ? dns_apply::apply_filter(config) : dns_apply::restore(config);
    } catch (const std::exception& e) {
        dns_apply::Result r;
        r.message = std::string("Your DNS settings could not be changed: ") + e.what();
        return r;
    } catch (...) {
        dns_apply::Result r;
        r.message = "Your DNS settings could not be changed: an unknown error";
        return r;
    }
}

}  // namespace

void RulesPage::on_dns_filter_toggled(bool on) {
    if (!w_.config() || !dns_switch) return;
    if (dns_busy_) {  // a second change never starts while one runs
        set_dns_switch(!on);
        return;
    }
    set_dns_busy(true);
    show_dns_message(QString::fromLatin1(kDnsWaiting), true);
    ConfigManager* config = w_.config();
    auto result = std::make_shared<dns_apply::Result>();
    auto partly = std::make_shared<bool>(false);
    run_hosts_job(
        [config, on, result, partly] {
            *result = dns_call(*config, on);
            // A restore that put back some adapters keeps the rest recorded.
            if (!on && !result->ok) *partly = !dns_filter::recorded(*config).empty();
        },
        [this, on, result, partly] {
            set_dns_busy(false);
            QString message = q(result->message);
            if (!result->ok) {
                set_dns_switch(!on);
                if (*partly)
                    message += QStringLiteral(" The switch stays on, so switching it off again tries the rest once "
                                              "more.");
            }
            show_dns_message(message, result->ok);
        });
}

void RulesPage::on_dns_choice_changed() {
    if (!w_.config() || !dns_choice) return;
    const QString data = dns_choice->currentData().toString();
    const std::string choice = data.isEmpty() ? std::string(dns_filter::DEFAULT_FILTER) : data.toStdString();
    // The switch, not the record: after a restore that put back only some
    // adapters the record says off while the switch stays on, and the
    // adapters still recorded are put back before the new filter goes on.
    const bool was_on = dns_switch ? dns_switch->isChecked() : dns_filter::is_on(*w_.config());
    ConfigManager* config = w_.config();
    if (dns_busy_) return;
    set_dns_busy(true);
    if (was_on) show_dns_message(QString::fromLatin1(kDnsWaiting), true);
    auto restored = std::make_shared<dns_apply::Result>();
    restored->ok = true;
    const QPointer<RulesPage> self(this);
    run_hosts_job(
        [config, was_on, restored] {
            // The filter goes off first, so the record of previous servers
            // always holds the person's own DNS and never another filter's.
            if (was_on) *restored = dns_call(*config, false);
        },
        [this, config, choice, was_on, restored] {
            if (!restored->ok) {
                set_dns_busy(false);
                show_dns_message(q(restored->message), false);
                const QSignalBlocker quiet(dns_choice);
                const int back = dns_choice->findData(q(dns_filter::chosen(*config)));
                if (back >= 0) dns_choice->setCurrentIndex(back);
                return;
            }
            config->set({"dns_filter", "choice"}, choice);
            if (dns_description) dns_description->setText(q(dns_filter::describe(choice)));
            refresh_dns_coverage();
            if (!was_on) {
                set_dns_busy(false);
                return;
            }
            auto applied = std::make_shared<dns_apply::Result>();
            run_hosts_job([config, applied] { *applied = dns_call(*config, true); },
                          [this, applied] {
                              set_dns_busy(false);
                              set_dns_switch(applied->ok);
                              show_dns_message(q(applied->message), applied->ok);
                          });
        });
}

void RulesPage::refresh_dns_filter_status() {
    if (!dns_status || !w_.config() || dns_busy_) return;
    ConfigManager* config = w_.config();
    auto status = std::make_shared<std::optional<dns_apply::Status>>();
    run_hosts_job(
        [config, status] {
            try {
                *status = dns_apply::status(*config);
            } catch (...) {
                log_caught("rules page: DNS status");
            }
        },
        [this, status] {
            if (!*status || dns_busy_) return;
            set_dns_switch((*status)->enabled);
            if (!(*status)->message.empty())
                show_dns_message(q((*status)->message), false);
            else
                show_dns_message(QString(), true);
        });
}

}  // namespace orvane::gui::rules
