// The design tokens: the one set of named constants the look is built from
// (colours, glows, type scale, spacing, radii, motion), and the active
// palette that stylesheet builders read.
//
// Eight colour tokens follow the person's accent (BRAND_TEAL() and its
// shades, TEXT_BRAND(), TEXT_BRAND_SOFT(), BORDER_BRAND(),
// BORDER_BRAND_STRONG()): they are functions, read at the moment a colour
// is needed, never copied at load.  Every other token is a constant.
#pragma once

#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvane::gui::theme {

// ------------------------------------------------------------------ colours
// Accent-linked (re-pointed by palettes::apply).
QString BRAND_TEAL();
QString BRAND_TEAL_HOVER();
QString BRAND_TEAL_PRESS();
QString BRAND_TEAL_DEEP();
QString TEXT_BRAND();
QString TEXT_BRAND_SOFT();
QString BORDER_BRAND();
QString BORDER_BRAND_STRONG();

inline constexpr char BRAND_AMBER[] = "#F2C230";
inline constexpr char BRAND_AMBER_HOVER[] = "#FFD046";
inline constexpr char BRAND_AMBER_DEEP[] = "#C99518";
inline constexpr char BG_BASE[] = "#262C3A";
inline constexpr char BG_SURFACE[] = "#181D26";
inline constexpr char BG_CARD[] = "#1F242F";
inline constexpr char BG_CARD_HOVER[] = "#252B38";
inline constexpr char BG_ELEVATED[] = "#2C334A";
inline constexpr char BG_INPUT[] = "#161B23";
inline constexpr char TEXT_PRIMARY[] = "#F5F7FA";
inline constexpr char TEXT_SECONDARY[] = "#CFD6E0";
inline constexpr char TEXT_MUTED[] = "#ACB4C2";
inline constexpr char TEXT_FAINT[] = "#6A727F";
// The text of a disabled button: faint, yet 3:1 against the disabled fill.
inline constexpr char TEXT_DISABLED[] = "#7A8290";
inline constexpr char TEXT_ON_BRAND[] = "#0F1115";
inline constexpr char BORDER_SUBTLE[] = "rgba(255, 255, 255, 0.09)";
inline constexpr char BORDER_DEFAULT[] = "rgba(255, 255, 255, 0.10)";
inline constexpr char BORDER_STRONG[] = "rgba(255, 255, 255, 0.18)";
inline constexpr char SEMANTIC_SUCCESS[] = "#3DDC97";
inline constexpr char SEMANTIC_WARNING[] = "#F2C230";
inline constexpr char SEMANTIC_ERROR[] = "#FF6B6B";
inline constexpr char SEMANTIC_INFO[] = "#6CEBEB";
inline constexpr const char* PANEL_BG = BG_ELEVATED;
inline constexpr const char* PANEL_BORDER = BORDER_DEFAULT;
inline constexpr char PANEL_ROW_BG[] = "rgba(255, 255, 255, 0.04)";
inline constexpr char PANEL_ROW_BG_HOVER[] = "rgba(255, 255, 255, 0.07)";
inline constexpr char PANEL_ROW_BORDER[] = "rgba(255, 255, 255, 0.07)";
inline constexpr char PANEL_DIVIDER[] = "rgba(255, 255, 255, 0.08)";
inline constexpr const char* PANEL_INPUT_BG = BG_INPUT;

// Default texts of the accent-linked tokens.
inline constexpr char DEFAULT_BRAND_TEAL[] = "#18C8C8";
inline constexpr char DEFAULT_BRAND_TEAL_HOVER[] = "#2ED8D8";
inline constexpr char DEFAULT_BRAND_TEAL_PRESS[] = "#0FA8A8";
inline constexpr char DEFAULT_BRAND_TEAL_DEEP[] = "#0F8F8F";
inline constexpr char DEFAULT_TEXT_BRAND_SOFT[] = "#6CEBEB";
inline constexpr char DEFAULT_BORDER_BRAND[] = "rgba(24, 200, 200, 0.40)";
inline constexpr char DEFAULT_BORDER_BRAND_STRONG[] = "rgba(24, 200, 200, 0.80)";

// The colour map: exactly 34 keys in a fixed order.  Looking up a key it
// lacks throws std::out_of_range (a programming error, never a fallback).
class ColorMap {
public:
    explicit ColorMap(std::vector<std::pair<std::string, QString>> entries);
    const QString& get(const std::string& key) const;
    const QString& operator[](const std::string& key) const { return get(key); }
    bool contains(const std::string& key) const;
    std::vector<std::string> keys() const;
    std::size_t size() const { return entries_.size(); }
    void set(const std::string& key, const QString& value);  // key must exist

private:
    std::vector<std::pair<std::string, QString>> entries_;
};

// COLORS as it stands now (its four brand.teal entries follow the accent).
const ColorMap& COLORS();

// ------------------------------------------------------------------ palette
// An immutable named colour map.
class Palette {
public:
    Palette(std::string name, ColorMap colors) : name_(std::move(name)), colors_(std::move(colors)) {}
    const std::string& name() const { return name_; }
    const QString& get(const std::string& key) const { return colors_.get(key); }
    const QString& operator[](const std::string& key) const { return colors_.get(key); }
    bool contains(const std::string& key) const { return colors_.contains(key); }
    const ColorMap& colors() const { return colors_; }

private:
    std::string name_;
    ColorMap colors_;
};

// A new palette named "dark" over a copy of COLORS as it stands now.
Palette dark();
// The active palette: a copy of COLORS taken when the design system was
// first used, before any accent was applied, so it keeps the default teal.
const Palette& active();
// Replaces the active palette; restyles nothing.
void set_active(const Palette& palette);

// -------------------------------------------------------------------- glows
struct Glow {
    int r = 0, g = 0, b = 0, a = 0;
    double blur = 0;
    double offset_x = 0, offset_y = 0;
    bool operator==(const Glow&) const = default;
};

inline constexpr Glow GLOW_TEAL_FAINT{24, 200, 200, 26, 12, 0, 0};
inline constexpr Glow GLOW_TEAL_SOFT{24, 200, 200, 64, 20, 0, 0};
inline constexpr Glow GLOW_TEAL_STRONG{24, 200, 200, 115, 36, 0, 0};
inline constexpr Glow GLOW_AMBER_SOFT{242, 194, 48, 77, 20, 0, 0};
inline constexpr Glow GLOW_AMBER_STRONG{242, 194, 48, 128, 36, 0, 0};
const std::vector<std::pair<std::string, Glow>>& GLOWS();

inline constexpr Glow SHADOW_SOFT{0, 0, 0, 150, 26, 0, 6};
inline constexpr int SHADOW_SOFT_PAD = 20;

// --------------------------------------------------------------- type scale
struct TypeEntry {
    int size = 0;
    int weight = 400;
    double letter_spacing = 0;
};

inline constexpr TypeEntry TYPE_DISPLAY{32, 800, -0.5};
inline constexpr TypeEntry TYPE_H1{24, 700, -0.3};
inline constexpr TypeEntry TYPE_H2{18, 700, -0.2};
inline constexpr TypeEntry TYPE_H3{15, 600, 0.0};
inline constexpr TypeEntry TYPE_BODY{14, 400, 0.0};
inline constexpr TypeEntry TYPE_BODY_STRONG{14, 600, 0.0};
inline constexpr TypeEntry TYPE_SMALL{12, 400, 0.0};
inline constexpr TypeEntry TYPE_LABEL{11, 700, 1.5};
inline constexpr TypeEntry TYPE_TINY{10, 600, 0.0};
inline constexpr TypeEntry TYPE_MONO{12, 500, 0.0};
// In this order (also the order of the label rules of the stylesheet).
const std::vector<std::pair<std::string, TypeEntry>>& TYPE();

inline constexpr char FONT_FAMILY_REQUESTED[] = "Inter";
inline constexpr char FONT_MONO[] = "Cascadia Code";
// The family really in use for the UI face (typography::resolve_family).
QString FONT_FAMILY();
QString font_family();
// The stylesheet font-family value of the UI face.
QString font_stack();
// "Cascadia Code", "Consolas", "Courier New", monospace.
QString mono_stack();

// ------------------------------------------------------ spacing and radii
inline constexpr int SPACE_0 = 0, SPACE_1 = 4, SPACE_2 = 8, SPACE_3 = 12, SPACE_4 = 16, SPACE_5 = 20,
                     SPACE_6 = 24, SPACE_8 = 32, SPACE_10 = 40, SPACE_12 = 48, SPACE_16 = 64;
const std::map<int, int>& SPACE();

inline constexpr int RADIUS_XS = 4, RADIUS_SM = 8, RADIUS_CONTROL = 12, RADIUS_MD = 12, RADIUS_LG = 16,
                     RADIUS_XL = 24, RADIUS_PILL = 999, RADIUS_BUBBLE = 26;
const std::vector<std::pair<std::string, int>>& RADIUS();

inline constexpr int PANEL_RADIUS = RADIUS_LG;
inline constexpr int PANEL_PAD = SPACE_5;
inline constexpr int PANEL_ROW_RADIUS = RADIUS_SM;
inline constexpr int TARGET_MIN = 28;

// ------------------------------------------------------------------ motion
inline constexpr int MOTION_FAST = 120;
inline constexpr int MOTION_NORMAL = 220;
inline constexpr int MOTION_DELIBERATE = 380;
inline constexpr int MOTION_CINEMATIC = 700;
inline constexpr int MOTION_CONTINUOUS_SLOW = 1400;
inline constexpr int MOTION_CONTINUOUS_GLOW = 2200;
const std::vector<std::pair<std::string, int>>& MOTION();

inline constexpr char EASE_STANDARD[] = "standard";
inline constexpr char EASE_DECELERATE[] = "decelerate";
inline constexpr char EASE_ACCELERATE[] = "accelerate";
inline constexpr char EASE_BOUNCE[] = "bounce";
inline constexpr char EASE_SINE_IN_OUT[] = "sine_in_out";

// ------------------------------------------------- accent re-pointing hook
// The shades of one accent, as palettes::apply re-points the tokens.
struct AccentTokens {
    QString base, hover, press, deep, soft, border, border_strong;
};
void repoint_accent_tokens(const AccentTokens& t);

}  // namespace orvane::gui::theme
