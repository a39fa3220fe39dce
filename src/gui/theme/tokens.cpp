#include "gui/theme/tokens.h"

#include <memory>
#include <stdexcept>

#include "gui/theme/typography.h"

namespace orvane::gui::theme {

namespace {

ColorMap default_colors() {
    return ColorMap({
        {"brand.teal", DEFAULT_BRAND_TEAL},
        {"brand.teal-hover", DEFAULT_BRAND_TEAL_HOVER},
        {"brand.teal-press", DEFAULT_BRAND_TEAL_PRESS},
        {"brand.teal-deep", DEFAULT_BRAND_TEAL_DEEP},
        {"brand.amber", BRAND_AMBER},
        {"brand.amber-hover", BRAND_AMBER_HOVER},
        {"brand.amber-deep", BRAND_AMBER_DEEP},
        {"bg.base", BG_BASE},
        {"bg.surface", BG_SURFACE},
        {"bg.card", BG_CARD},
        {"bg.card-hover", BG_CARD_HOVER},
        {"bg.elevated", BG_ELEVATED},
        {"bg.input", BG_INPUT},
        {"panel.bg", PANEL_BG},
        {"panel.border", PANEL_BORDER},
        {"panel.row", PANEL_ROW_BG},
        {"panel.row-hover", PANEL_ROW_BG_HOVER},
        {"panel.divider", PANEL_DIVIDER},
        {"text.primary", TEXT_PRIMARY},
        {"text.secondary", TEXT_SECONDARY},
        {"text.muted", TEXT_MUTED},
        {"text.faint", TEXT_FAINT},
        {"text.disabled", TEXT_DISABLED},
        {"text.brand", DEFAULT_BRAND_TEAL},
        {"text.brand-soft", DEFAULT_TEXT_BRAND_SOFT},
        {"text.on-brand", TEXT_ON_BRAND},
        {"border.subtle", BORDER_SUBTLE},
        {"border.default", BORDER_DEFAULT},
        {"border.strong", BORDER_STRONG},
        {"border.brand", DEFAULT_BORDER_BRAND},
        {"border.brand-strong", DEFAULT_BORDER_BRAND_STRONG},
        {"semantic.success", SEMANTIC_SUCCESS},
        {"semantic.warning", SEMANTIC_WARNING},
        {"semantic.error", SEMANTIC_ERROR},
        {"semantic.info", SEMANTIC_INFO},
    });
}

struct TokenState {
    ColorMap colors = default_colors();
    AccentTokens accent{DEFAULT_BRAND_TEAL,      DEFAULT_BRAND_TEAL_HOVER, DEFAULT_BRAND_TEAL_PRESS,
                        DEFAULT_BRAND_TEAL_DEEP, DEFAULT_TEXT_BRAND_SOFT,  DEFAULT_BORDER_BRAND,
                        DEFAULT_BORDER_BRAND_STRONG};
    // Made from the defaults, so it keeps the default teal whatever the
    // accent did before it was first asked for.
    std::unique_ptr<Palette> active = std::make_unique<Palette>("dark", default_colors());
};

TokenState& state() {
    static TokenState s;
    return s;
}

}  // namespace

ColorMap::ColorMap(std::vector<std::pair<std::string, QString>> entries) : entries_(std::move(entries)) {}

const QString& ColorMap::get(const std::string& key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return v;
    throw std::out_of_range("no colour token " + key);
}

bool ColorMap::contains(const std::string& key) const {
    for (const auto& e : entries_)
        if (e.first == key) return true;
    return false;
}

std::vector<std::string> ColorMap::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

void ColorMap::set(const std::string& key, const QString& value) {
    for (auto& [k, v] : entries_)
        if (k == key) {
            v = value;
            return;
        }
    throw std::out_of_range("no colour token " + key);
}

QString BRAND_TEAL() { return state().accent.base; }
QString BRAND_TEAL_HOVER() { return state().accent.hover; }
QString BRAND_TEAL_PRESS() { return state().accent.press; }
QString BRAND_TEAL_DEEP() { return state().accent.deep; }
QString TEXT_BRAND() { return state().accent.base; }
QString TEXT_BRAND_SOFT() { return state().accent.soft; }
QString BORDER_BRAND() { return state().accent.border; }
QString BORDER_BRAND_STRONG() { return state().accent.border_strong; }

const ColorMap& COLORS() { return state().colors; }

void repoint_accent_tokens(const AccentTokens& t) {
    TokenState& s = state();
    s.accent = t;
    s.colors.set("brand.teal", t.base);
    s.colors.set("brand.teal-hover", t.hover);
    s.colors.set("brand.teal-press", t.press);
    s.colors.set("brand.teal-deep", t.deep);
}

Palette dark() { return Palette("dark", state().colors); }
const Palette& active() { return *state().active; }
void set_active(const Palette& palette) { state().active = std::make_unique<Palette>(palette); }

const std::vector<std::pair<std::string, Glow>>& GLOWS() {
    static const std::vector<std::pair<std::string, Glow>> g{
        {"teal-faint", GLOW_TEAL_FAINT}, {"teal-soft", GLOW_TEAL_SOFT},     {"teal-strong", GLOW_TEAL_STRONG},
        {"amber-soft", GLOW_AMBER_SOFT}, {"amber-strong", GLOW_AMBER_STRONG},
    };
    return g;
}

const std::vector<std::pair<std::string, TypeEntry>>& TYPE() {
    static const std::vector<std::pair<std::string, TypeEntry>> t{
        {"display", TYPE_DISPLAY}, {"h1", TYPE_H1},       {"h2", TYPE_H2},       {"h3", TYPE_H3},
        {"body", TYPE_BODY},       {"body-strong", TYPE_BODY_STRONG},            {"small", TYPE_SMALL},
        {"label", TYPE_LABEL},     {"tiny", TYPE_TINY},   {"mono", TYPE_MONO},
    };
    return t;
}

QString FONT_FAMILY() { return font_family(); }
QString font_family() { return typography::resolve_family(); }
QString font_stack() { return typography::css_font_stack(); }
QString mono_stack() {
    return QStringLiteral("\"Cascadia Code\", \"Consolas\", \"Courier New\", monospace");
}

const std::map<int, int>& SPACE() {
    static const std::map<int, int> s{{0, SPACE_0},  {1, SPACE_1},   {2, SPACE_2},   {3, SPACE_3},
                                      {4, SPACE_4},  {5, SPACE_5},   {6, SPACE_6},   {8, SPACE_8},
                                      {10, SPACE_10}, {12, SPACE_12}, {16, SPACE_16}};
    return s;
}

const std::vector<std::pair<std::string, int>>& RADIUS() {
    static const std::vector<std::pair<std::string, int>> r{{"xs", RADIUS_XS}, {"sm", RADIUS_SM}, {"md", RADIUS_MD},
                                                            {"lg", RADIUS_LG}, {"xl", RADIUS_XL}, {"pill", RADIUS_PILL}};
    return r;
}

const std::vector<std::pair<std::string, int>>& MOTION() {
    static const std::vector<std::pair<std::string, int>> m{
        {"fast", MOTION_FAST},           {"normal", MOTION_NORMAL},
        {"deliberate", MOTION_DELIBERATE}, {"cinematic", MOTION_CINEMATIC},
        {"continuous-slow", MOTION_CONTINUOUS_SLOW}, {"continuous-glow", MOTION_CONTINUOUS_GLOW},
    };
    return m;
}

}  // namespace orvane::gui::theme
