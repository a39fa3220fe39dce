#include "gui/theme/themes.h"

#include <stdexcept>

#include "gui/theme/css.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"

namespace orvane::gui::theme {

const QString& KeyPalette::get(const std::string& key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return v;
    throw std::out_of_range("no palette key " + key);
}

bool KeyPalette::contains(const std::string& key) const {
    for (const auto& e : entries_)
        if (e.first == key) return true;
    return false;
}

void KeyPalette::set(const std::string& key, const QString& value) {
    for (auto& [k, v] : entries_)
        if (k == key) {
            v = value;
            return;
        }
    entries_.emplace_back(key, value);
}

void KeyPalette::erase(const std::string& key) {
    std::erase_if(entries_, [&](const auto& e) { return e.first == key; });
}

std::vector<std::string> KeyPalette::keys() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

namespace themes {

namespace {

KeyPalette stored_dark() {
    return KeyPalette({
        {"bg0", "#1A1F2A"},           {"bg1", "#262C3A"},
        {"bg2", "#1F242F"},           {"border1", "#272d3b"},
        {"border2", "#323848"},       {"accent", "#18C8C8"},
        {"accent_hover", "#36d8d8"},  {"accent_pressed", "#0fa8a8"},
        {"accent_text", "#6cebeb"},   {"text0", "#ffffff"},
        {"text1", "#F5F7FA"},         {"text2", "#c7cdd9"},
        {"text3", "#ACB4C2"},         {"success", "#3ddc97"},
        {"danger", "#e3525f"},        {"danger_text", "#ffd5d5"},
        {"danger_hover", "#c0392b"},  {"btn_secondary", "#1f2430"},
        {"btn_secondary_hover", "#2a303d"}, {"tab_inactive_text", "#9ba3b4"},
        {"scrollbar", "#323848"},     {"scrollbar_hover", "#3f4659"},
        {"grid", "#1d2230"},          {"header_section", "#14171f"},
        {"cw_header", "#14171f"},     {"cw_header_border", "#1d2230"},
        {"cw_chat_bg", "#10131a"},    {"cw_input_bg", "#1f2330"},
        {"cw_input_border", "#272d3b"}, {"cw_text", "#F5F7FA"},
        {"cw_text_muted", "#9ba3b4"}, {"cw_bubble_ai_bg", "#181c25"},
        {"cw_bubble_ai_brd", "#272d3b"}, {"cw_divider", "#1d2230"},
    });
}

KeyPalette stored_light() {
    return KeyPalette({
        {"bg0", "#dfe3ec"},           {"bg1", "#f5f7fb"},
        {"bg2", "#ffffff"},           {"border1", "#dde2ec"},
        {"border2", "#c5cbd8"},       {"accent", "#18a8a8"},
        {"accent_hover", "#13b3b3"},  {"accent_pressed", "#0e8e8e"},
        {"accent_text", "#0e8e8e"},   {"text0", "#0F1115"},
        {"text1", "#1a1d24"},         {"text2", "#4a5160"},
        {"text3", "#737c92"},         {"success", "#199256"},
        {"danger", "#c5414f"},        {"danger_text", "#5a0d12"},
        {"danger_hover", "#a3303c"},  {"btn_secondary", "#e7eaf1"},
        {"btn_secondary_hover", "#d9dde7"}, {"tab_inactive_text", "#737c92"},
        {"scrollbar", "#bfc6d2"},     {"scrollbar_hover", "#a3aab9"},
        {"grid", "#e8ebf1"},          {"header_section", "#eff2f8"},
        {"cw_header", "#f5f7fb"},     {"cw_header_border", "#e3e7ee"},
        {"cw_chat_bg", "#fbfbfd"},    {"cw_input_bg", "#ffffff"},
        {"cw_input_border", "#dde2ec"}, {"cw_text", "#1a1d24"},
        {"cw_text_muted", "#737c92"}, {"cw_bubble_ai_bg", "#f0f3f8"},
        {"cw_bubble_ai_brd", "#e0e4ec"}, {"cw_divider", "#e8ebf1"},
    });
}

}  // namespace

KeyPalette& DARK() {
    static KeyPalette p = stored_dark();
    return p;
}

KeyPalette& LIGHT() {
    static KeyPalette p = stored_light();
    return p;
}

KeyPalette& get_palette(const QString& name) { return name == QStringLiteral("light") ? LIGHT() : DARK(); }

void reset_for_tests() {
    DARK() = stored_dark();
    LIGHT() = stored_light();
}

QString build_style(const KeyPalette& p) {
    using css::rule;
    namespace ty = typography;
    const QString stack = typography::css_font_stack();
    const QString px = QStringLiteral("px");
    auto size = [&](int v) { return QString::number(v) + px; };
    const QString handle_hover = p.contains("scrollbar_hover") ? p["scrollbar_hover"] : p["accent"];
    const QString pressed_pad = QStringLiteral("padding-top: 10px; padding-bottom: 8px;");

    QStringList r;
    r << rule("QMainWindow, QWidget", {"background-color: " + p["bg1"], "color: " + p["text1"],
                                       "font-family: " + stack, "font-size: " + size(ty::SCALE_BODY)});
    r << rule("QTabWidget::pane", {"border: none", "background: " + p["bg1"], "top: -1px"});
    r << rule("QTabBar", {"background: transparent", "qproperty-drawBase: 0"});
    r << rule("QTabBar::tab", {"background: transparent", "color: " + p["tab_inactive_text"],
                               "padding: 11px 18px 13px 14px", "border: none", "font-size: " + size(ty::SCALE_BODY),
                               "font-weight: " + QString::number(ty::WEIGHT_MEDIUM), "letter-spacing: 0.1px"});
    r << rule("QTabBar::tab:hover", {"color: " + p["text2"]});
    r << rule("QTabBar::tab:selected", {"color: " + p["text0"]});
    r << rule("QGroupBox", {"background: " + p["bg2"], "border: 1px solid " + p["border1"], "border-radius: 10px",
                            "margin-top: 18px", "padding: 14px 14px 10px 14px", "font-size: " + size(ty::SCALE_MICRO),
                            "font-weight: " + QString::number(ty::WEIGHT_SEMIBOLD), "color: " + p["text3"],
                            "letter-spacing: 0.6px"});
    r << rule("QGroupBox::title", {"subcontrol-origin: margin", "subcontrol-position: top left", "left: 12px",
                                   "padding: 0 6px", "background: transparent"});
    r << rule("QListWidget", {"background: " + p["bg2"], "border: 1px solid " + p["border1"], "border-radius: 8px",
                              "color: " + p["text1"], "padding: 4px", "outline: none"});
    r << rule("QListWidget::item", {"padding: 7px 10px", "border-radius: 6px", "margin: 1px 2px"});
    r << rule("QListWidget::item:hover", {"background: " + p["btn_secondary_hover"]});
    r << rule("QListWidget::item:selected", {"background: " + p["accent"], "color: white"});
    r << rule("QLineEdit, QSpinBox, QComboBox, QTimeEdit",
              {"background: " + p["bg2"], "border: 1px solid " + p["border1"], "border-radius: 8px",
               "color: " + p["text1"], "padding: 8px 12px", "font-size: " + size(ty::SCALE_BODY),
               "selection-background-color: " + p["accent"]});
    r << rule("QLineEdit:hover, QSpinBox:hover, QComboBox:hover, QTimeEdit:hover", {"border: 1px solid " + p["border2"]});
    r << rule("QLineEdit:focus, QSpinBox:focus, QComboBox:focus, QTimeEdit:focus", {"border: 1px solid " + p["accent"]});
    r << rule("QTextEdit", {"background: " + p["bg2"], "border: 1px solid " + p["border1"], "border-radius: 8px",
                            "color: " + p["text1"], "padding: 8px 12px", "font-size: " + size(ty::SCALE_BODY),
                            "selection-background-color: " + p["accent"]});
    r << rule("QTextEdit:hover", {"border: 1px solid " + p["border2"]});
    r << rule("QTextEdit:focus", {"border: 1px solid " + p["accent"]});
    r << rule("QSpinBox::up-button, QSpinBox::down-button", {"width: 18px", "background: transparent", "border: none"});
    r << rule("QComboBox::drop-down", {"border: none", "width: 24px"});
    r << rule("QComboBox QAbstractItemView",
              {"background: " + p["bg2"], "color: " + p["text1"], "border: 1px solid " + p["border1"],
               "border-radius: 8px", "padding: 4px", "selection-background-color: " + p["accent"], "outline: none"});
    r << rule("QPushButton", {"background: " + p["accent"], "color: white", "border: none", "border-radius: 8px",
                              "padding: 9px 18px", "font-size: " + size(ty::SCALE_BUTTON),
                              "font-weight: " + QString::number(ty::WEIGHT_SEMIBOLD), "letter-spacing: 0.1px"});
    r << rule("QPushButton:hover", {"background: " + p["accent_hover"]});
    r << rule("QPushButton:pressed", {"background: " + p["accent_pressed"], pressed_pad});
    r << rule("QPushButton:disabled", {"background: " + p["btn_secondary"], "color: " + p["text3"]});
    r << rule("QPushButton[secondary=true]", {"background: " + p["btn_secondary"], "color: " + p["text2"]});
    r << rule("QPushButton[secondary=true]:hover", {"background: " + p["btn_secondary_hover"]});
    r << rule("QPushButton[secondary=true]:pressed", {"background: " + p["border1"], pressed_pad});
    r << rule("QPushButton[danger=true]", {"background: " + p["danger"], "color: " + p["danger_text"]});
    r << rule("QPushButton[danger=true]:hover", {"background: " + p["danger_hover"]});
    r << rule("QPushButton[danger=true]:pressed", {pressed_pad});
    r << rule("QLabel", {"color: " + p["text1"], "background: transparent"});
    r << rule("QLabel[muted=true]", {"color: " + p["text3"], "font-size: " + size(ty::SCALE_CAPTION)});
    r << rule("QLabel[micro=true]", {"color: " + p["text3"], "font-size: " + size(ty::SCALE_MICRO)});
    r << rule("QLabel[h1=true]", {"font-size: " + size(ty::SCALE_H1), "font-weight: " + QString::number(ty::WEIGHT_SEMIBOLD),
                                  "color: " + p["text0"], "letter-spacing: -0.2px"});
    r << rule("QLabel[h2=true]", {"font-size: " + size(ty::SCALE_H2), "font-weight: " + QString::number(ty::WEIGHT_SEMIBOLD),
                                  "color: " + p["text0"]});
    r << rule("QCheckBox", {"color: " + p["text2"], "spacing: 8px", "padding: 2px 0"});
    r << rule("QCheckBox::indicator", {"width: 17px", "height: 17px", "border-radius: 5px",
                                       "border: 1.5px solid " + p["border2"], "background: " + p["bg2"]});
    r << rule("QCheckBox::indicator:hover", {"border: 1.5px solid " + p["accent"]});
    r << rule("QCheckBox::indicator:checked",
              {"background: " + p["accent"], "border: 1.5px solid " + p["accent"], "image: none"});
    r << rule("QTableWidget", {"background: " + p["bg2"], "border: 1px solid " + p["border1"], "border-radius: 8px",
                               "color: " + p["text1"], "gridline-color: " + p["grid"]});
    r << rule("QTableWidget::item", {"padding: 8px 12px"});
    r << rule("QTableWidget::item:hover", {"background: " + p["btn_secondary_hover"]});
    r << rule("QTableWidget::item:selected", {"background: " + p["accent"], "color: white"});
    r << rule("QHeaderView::section",
              {"background: " + p["header_section"], "color: " + p["text3"], "border: none", "padding: 9px 12px",
               "font-size: " + size(ty::SCALE_MICRO), "font-weight: " + QString::number(ty::WEIGHT_SEMIBOLD),
               "letter-spacing: 0.4px", "border-bottom: 1px solid " + p["border1"]});
    r << rule("QScrollBar:vertical", {"background: transparent", "width: 9px", "margin: 4px 2px", "border-radius: 4px"});
    r << rule("QScrollBar::handle:vertical",
              {"background: " + p["scrollbar"], "border-radius: 4px", "min-height: 36px"});
    r << rule("QScrollBar::handle:vertical:hover", {"background: " + handle_hover, "border-radius: 4px"});
    r << rule("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", {"height: 0"});
    r << rule("QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical", {"background: transparent"});
    r << rule("QScrollBar:horizontal", {"background: transparent", "height: 9px", "margin: 2px 4px", "border-radius: 4px"});
    r << rule("QScrollBar::handle:horizontal", {"background: " + p["scrollbar"], "border-radius: 4px", "min-width: 36px"});
    r << rule("QScrollBar::handle:horizontal:hover", {"background: " + handle_hover});
    r << rule("QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal", {"width: 0"});
    r << rule("QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal", {"background: transparent"});
    r << rule("QDialog", {QStringLiteral("background: ") + QString::fromLatin1(PANEL_BG)});
    r << rule("QScrollArea", {"border: none", "background: transparent"});
    r << rule("QToolTip", {"background: " + p["bg0"], "color: " + p["text1"], "border: 1px solid " + p["border2"],
                           "border-radius: 6px", "padding: 5px 9px"});
    return r.join(QLatin1Char('\n'));
}

}  // namespace themes

}  // namespace orvane::gui::theme
