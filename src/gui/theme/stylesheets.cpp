#include "gui/theme/stylesheets.h"

#include <QApplication>
#include <QPalette>
#include <QStringList>

#include "core/caught.h"
#include "core/log.h"
#include "core/text.h"
#include "gui/theme/chevrons.h"
#include "gui/theme/css.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/palettes.h"
#include "gui/theme/themes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::theme::stylesheets {

namespace {

using css::rule;
using css::with_state;

int g_app_sets = 0;

QString c(const char* key) { return active().get(key); }
QString px(int v) { return QString::number(v) + QStringLiteral("px"); }
QString num(double v) { return QString::number(v); }

const QString kInputs5 = QStringLiteral("QLineEdit, QAbstractSpinBox, QComboBox, QTextEdit, QPlainTextEdit");
const QString kInputs4 = QStringLiteral("QLineEdit, QAbstractSpinBox, QComboBox, QTextEdit");
const QString kPressedShift = QStringLiteral("padding-top: 9px; padding-bottom: 7px");

QString type_rules(const QString& selector, const TypeEntry& t, const QString& family) {
    return rule(selector, {"font-family: " + family, "font-size: " + px(t.size),
                           "font-weight: " + QString::number(t.weight), "letter-spacing: " + num(t.letter_spacing) + "px"});
}

}  // namespace

QString app_base() {
    QStringList r;
    r << rule("QWidget", {"background-color: transparent", "color: " + c("text.primary"), "font-family: " + font_stack(),
                          "font-size: 14px", "selection-background-color: " + c("brand.teal"),
                          "selection-color: " + c("text.on-brand")});
    r << rule("QMainWindow, QDialog", {"color: " + c("text.primary")});
    r << rule("QWidget:window", {"background: none"});
    r << rule("QMenu:window", {"background-color: " + c("panel.bg")});
    r << rule("QToolTip:window", {"background-color: " + c("bg.elevated")});
    for (const auto& [dir, extent, margin, min] :
         {std::tuple{QStringLiteral("vertical"), QStringLiteral("width"), QStringLiteral("4px 2px"), QStringLiteral("min-height")},
          std::tuple{QStringLiteral("horizontal"), QStringLiteral("height"), QStringLiteral("2px 4px"), QStringLiteral("min-width")}}) {
        const QString other = extent == QStringLiteral("width") ? QStringLiteral("height") : QStringLiteral("width");
        r << rule("QScrollBar:" + dir, {"background: transparent", extent + ": 10px", "margin: " + margin, "border-radius: 5px"});
        r << rule("QScrollBar::handle:" + dir,
                  {"background: rgba(255, 255, 255, 0.10)", "border-radius: 5px", min + ": 40px"});
        r << rule("QScrollBar::handle:" + dir + ":hover", {"background: rgba(24, 200, 200, 0.45)"});
        r << rule("QScrollBar::add-line:" + dir + ", QScrollBar::sub-line:" + dir, {other + ": 0"});
        r << rule("QScrollBar::add-page:" + dir + ", QScrollBar::sub-page:" + dir, {"background: transparent"});
    }
    r << rule("QToolTip", {"background-color: " + c("bg.elevated"), "color: " + c("text.primary"),
                           "border: 1px solid " + c("border.default"), "border-radius: 8px", "padding: 6px 10px",
                           "font-size: 12px"});
    return r.join(QLatin1Char('\n'));
}

QString global_primitives() {
    QStringList r;
    r << rule("QGroupBox", {"background-color: " + c("bg.card"), "border: 1px solid " + c("border.subtle"),
                            "border-radius: 12px", "margin-top: 20px", "padding: 16px 16px 12px 16px",
                            "color: " + c("text.muted"), "font-size: 11px", "font-weight: 700", "letter-spacing: 1.5px"});
    r << rule("QGroupBox::title", {"subcontrol-origin: margin", "subcontrol-position: top left", "left: 12px",
                                   "padding: 0 8px", "background-color: transparent"});
    r << rule(kInputs5, {"background-color: " + c("bg.input"), "color: " + c("text.primary"),
                         "border: 1px solid " + c("border.default"), "border-radius: 12px", "padding: 8px 12px",
                         "font-size: 14px", "selection-background-color: " + c("brand.teal"),
                         "selection-color: " + c("text.on-brand")});
    r << rule(with_state(kInputs5, ":hover"), {"border: 1px solid " + c("border.strong")});
    r << rule(with_state(kInputs5, ":focus"), {"border: 1px solid " + c("border.brand-strong"), "background-color: " + c("bg.card")});
    r << rule(with_state(kInputs5, ":disabled"), {"color: " + c("text.faint"), "background-color: " + c("bg.surface")});
    r << rule("QComboBox QAbstractItemView",
              {"background-color: " + c("bg.elevated"), "color: " + c("text.primary"), "border: 1px solid " + c("border.default"),
               "border-radius: 12px", "padding: 4px", "selection-background-color: rgba(24, 200, 200, 0.18)",
               "selection-color: " + c("text.primary"), "outline: none"});
    r << rule("QPushButton", {"background-color: " + c("brand.teal"), "color: " + c("text.on-brand"), "border: none",
                              "border-radius: 12px", "padding: 8px 16px", "font-size: 15px", "font-weight: 600",
                              "min-height: 22px"});
    r << rule("QPushButton:hover", {"background-color: " + c("brand.teal-hover")});
    r << rule("QPushButton:pressed", {"background-color: " + c("brand.teal-press"), kPressedShift});
    r << rule("QPushButton:disabled", {"background-color: " + c("bg.card-hover"), "color: " + c("text.disabled")});
    r << rule("QPushButton[secondary=\"true\"]", {"background-color: transparent", "color: " + c("text.secondary"),
                                                  "border: 1px solid " + c("border.default")});
    r << rule("QPushButton[secondary=\"true\"]:hover", {"color: " + c("text.brand"), "border: 1px solid " + c("border.brand"),
                                                        "background-color: rgba(24, 200, 200, 0.04)"});
    r << rule("QPushButton[secondary=\"true\"]:pressed", {"background-color: rgba(24, 200, 200, 0.10)", kPressedShift});
    r << rule("QPushButton[secondary=\"true\"]:disabled", {"color: " + c("text.disabled"), "border-color: " + c("border.subtle")});
    r << rule("QPushButton[danger=\"true\"]", {"background-color: transparent", "color: " + c("semantic.error"),
                                               "border: 1px solid rgba(255, 107, 107, 0.40)"});
    r << rule("QPushButton[danger=\"true\"]:hover",
              {"background-color: rgba(255, 107, 107, 0.10)", "border: 1px solid " + c("semantic.error")});
    r << rule("QPushButton[danger=\"true\"]:pressed", {"background-color: rgba(255, 107, 107, 0.18)", kPressedShift});
    r << rule("QPushButton[danger=\"true\"]:disabled", {"color: " + c("text.disabled"), "border-color: " + c("border.subtle")});
    r << rule("QListWidget", {"background-color: " + c("bg.card"), "color: " + c("text.primary"),
                              "border: 1px solid " + c("border.subtle"), "border-radius: 12px", "padding: 4px",
                              "outline: none", "font-size: 14px"});
    r << rule("QListWidget::item", {"padding: 8px 12px", "border-radius: 8px", "margin: 1px 2px"});
    r << rule("QListWidget::item:hover", {"background-color: " + c("bg.card-hover")});
    r << rule("QListWidget::item:selected", {"background-color: rgba(24, 200, 200, 0.18)", "color: " + c("text.primary")});
    r << rule("QTableWidget", {"background-color: " + c("bg.card"), "color: " + c("text.primary"),
                               "border: 1px solid " + c("border.subtle"), "border-radius: 12px",
                               "gridline-color: " + c("border.subtle")});
    r << rule("QTableWidget::item", {"padding: 8px 12px"});
    r << rule("QTableWidget::item:hover", {"background-color: " + c("bg.card-hover")});
    r << rule("QTableWidget::item:selected", {"background-color: rgba(24, 200, 200, 0.18)", "color: " + c("text.primary")});
    r << rule("QHeaderView::section", {"background-color: " + c("bg.surface"), "color: " + c("text.muted"), "border: none",
                                       "border-bottom: 1px solid " + c("border.subtle"), "padding: 8px 12px",
                                       "font-size: 11px", "font-weight: 700", "letter-spacing: 1.5px"});
    r << rule("QCheckBox, QRadioButton",
              {"color: " + c("text.secondary"), "spacing: 8px", "padding: 2px 0", "background-color: transparent"});
    r << rule("QCheckBox::indicator, QRadioButton::indicator", {"width: 17px", "height: 17px",
                                                                "border: 1.5px solid " + c("border.strong"),
                                                                "background-color: " + c("bg.input")});
    r << rule("QCheckBox::indicator", {"border-radius: 4px"});
    r << rule("QRadioButton::indicator", {"border-radius: 9px"});
    r << rule("QCheckBox::indicator:hover, QRadioButton::indicator:hover", {"border: 1.5px solid " + c("brand.teal")});
    r << rule("QCheckBox::indicator:checked, QRadioButton::indicator:checked",
              {"background-color: " + c("brand.teal"), "border: 1.5px solid " + c("brand.teal")});
    r << rule("QTabWidget::pane", {"border: 1px solid " + c("border.subtle"), "border-radius: 12px",
                                   "background-color: " + c("bg.card"), "top: -1px"});
    r << rule("QTabBar::tab", {"background-color: transparent", "color: " + c("text.muted"), "padding: 8px 16px",
                               "border: none", "font-size: 14px", "font-weight: 600", "letter-spacing: 0.1px",
                               "border-top-left-radius: 8px", "border-top-right-radius: 8px"});
    r << rule("QTabBar::tab:hover", {"color: " + c("text.secondary")});
    r << rule("QTabBar::tab:selected", {"color: " + c("text.brand"), "border-bottom: 2px solid " + c("brand.teal")});
    r << rule("QToolTip", {"background-color: " + c("bg.elevated"), "color: " + c("text.primary"),
                           "border: 1px solid " + c("border.default"), "border-radius: 8px", "padding: 8px 12px",
                           "font-size: 12px"});
    r << rule("QMenu", {"background-color: " + c("panel.bg"), "color: " + c("text.secondary"),
                        "border: 1px solid " + c("panel.border"), "border-radius: 16px", "padding: 8px 4px"});
    r << rule("QMenu::item", {"padding: 8px 20px 8px 16px", "margin: 1px 4px", "border-radius: 8px",
                              "color: " + c("text.secondary")});
    r << rule("QMenu::item:selected", {"background-color: rgba(24, 200, 200, 0.16)", "color: " + c("text.primary")});
    r << rule("QMenu::item:disabled", {"color: " + c("text.faint")});
    r << rule("QMenu::separator", {"height: 1px", "background: " + c("panel.divider"), "margin: 4px 12px"});
    r << rule("QPushButton:focus, QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, "
              "QTimeEdit:focus, QComboBox:focus, QCheckBox:focus, QRadioButton:focus, QListWidget:focus, "
              "QTableWidget:focus, QSlider:focus",
              {"outline: none"});
    r << rule("QSlider::groove:horizontal", {"background: " + c("bg.input"), "border: 1px solid " + c("border.subtle"),
                                             "height: 4px", "border-radius: 2px"});
    r << rule("QSlider::handle:horizontal", {"background: " + c("brand.teal"), "border: 2px solid " + c("bg.card"),
                                             "width: 18px", "height: 18px", "margin: -8px 0", "border-radius: 9px"});
    r << rule("QSlider::handle:horizontal:hover",
              {"background: " + c("brand.teal-hover"), "border: 2px solid " + c("bg.elevated")});
    r << rule("QSlider::sub-page:horizontal", {"background: " + c("brand.teal"), "border-radius: 2px"});
    r << rule("QProgressBar", {"background-color: rgba(255, 255, 255, 0.05)", "border: none", "border-radius: 2px",
                               "height: 4px", "text-align: center", "color: " + c("text.muted"), "font-size: 12px"});
    r << rule("QProgressBar::chunk", {"background-color: " + c("brand.teal"), "border-radius: 2px"});
    r << rule("QCalendarWidget QWidget#qt_calendar_navigationbar", {"background-color: " + c("panel.bg")});
    r << rule("QCalendarWidget QAbstractItemView",
              {"background-color: " + c("panel.bg"), "color: " + c("text.primary"),
               "selection-background-color: rgba(24, 200, 200, 0.18)", "selection-color: " + c("text.primary"),
               "outline: none"});
    return r.join(QLatin1Char('\n'));
}

QString card(const QString& name, bool hero) {
    const QString sel = QStringLiteral("QFrame#%1, QWidget#%1").arg(name);
    QStringList r;
    if (hero)
        r << rule(sel, {"background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(24, 200, 200, 0.10), stop:1 " +
                            c("bg.card") + ")",
                        "border: 1px solid " + c("border.brand"), "border-radius: 16px", "padding: 24px"});
    else
        r << rule(sel, {"background: " + c("bg.card"), "border: 1px solid " + c("border.subtle"), "border-radius: 12px",
                        "padding: 16px"});
    r << rule(QStringLiteral("QFrame#%1[interactive=\"true\"]:hover, QWidget#%1[interactive=\"true\"]:hover").arg(name),
              {"background: " + c("bg.card-hover"), "border: 1px solid " + c("border.brand")});
    return r.join(QLatin1Char('\n'));
}

QString primary_button(const QString& name) {
    const QString b = QStringLiteral("QPushButton#") + name;
    QStringList r;
    r << rule(b, {"background-color: " + c("brand.teal"), "color: " + c("text.on-brand"), "border: none",
                  "border-radius: 12px", "padding: 8px 16px", "font-size: 15px", "font-weight: 600",
                  "letter-spacing: 0.1px", "min-height: 22px"});
    r << rule(b + ":hover", {"background-color: " + c("brand.teal-hover")});
    r << rule(b + ":pressed", {"background-color: " + c("brand.teal-press"), kPressedShift});
    r << rule(b + ":disabled", {"background-color: " + c("bg.card-hover"), "color: " + c("text.disabled")});
    return r.join(QLatin1Char('\n'));
}

QString secondary_button(const QString& name) {
    const QString b = QStringLiteral("QPushButton#") + name;
    QStringList r;
    r << rule(b, {"background-color: transparent", "color: " + c("text.secondary"), "border: 1px solid " + c("border.default"),
                  "border-radius: 12px", "padding: 8px 16px", "font-size: 15px", "font-weight: 600",
                  "letter-spacing: 0.1px", "min-height: 22px"});
    r << rule(b + ":hover", {"color: " + c("text.brand"), "border: 1px solid " + c("border.brand"),
                             "background-color: rgba(24, 200, 200, 0.04)"});
    r << rule(b + ":pressed", {"background-color: rgba(24, 200, 200, 0.10)", kPressedShift});
    r << rule(b + ":disabled", {"color: " + c("text.disabled"), "border-color: " + c("border.subtle")});
    return r.join(QLatin1Char('\n'));
}

QString danger_button(const QString& name) {
    const QString b = QStringLiteral("QPushButton#") + name;
    QStringList r;
    r << rule(b, {"background-color: transparent", "color: " + c("semantic.error"),
                  "border: 1px solid rgba(255, 107, 107, 0.40)", "border-radius: 12px", "padding: 8px 16px",
                  "font-size: 15px", "font-weight: 600"});
    r << rule(b + ":hover", {"background-color: rgba(255, 107, 107, 0.10)", "border: 1px solid " + c("semantic.error")});
    return r.join(QLatin1Char('\n'));
}

QString text_input() {
    QStringList r;
    r << rule(kInputs4, {"background-color: " + c("bg.input"), "color: " + c("text.primary"),
                         "border: 1px solid " + c("border.default"), "border-radius: 12px", "padding: 8px 12px",
                         "font-size: 14px"});
    r << rule(with_state(kInputs4, ":hover"), {"border: 1px solid " + c("border.strong")});
    r << rule(with_state(kInputs4, ":focus"), {"border: 1px solid " + c("border.brand-strong"), "background-color: " + c("bg.card")});
    r << rule("QLineEdit[error=\"true\"], QAbstractSpinBox[error=\"true\"]", {"border: 1px solid " + c("semantic.error")});
    r << rule("QComboBox QAbstractItemView",
              {"background-color: " + c("bg.elevated"), "color: " + c("text.primary"), "border: 1px solid " + c("border.default"),
               "border-radius: 12px", "padding: 4px", "selection-background-color: " + c("brand.teal"),
               "selection-color: " + c("text.on-brand"), "outline: none"});
    // The window the list opens in draws nothing of its own: the list's
    // rounded card is the whole pop-up (popup_frames.h makes it see-through).
    r << rule("QComboBoxPrivateContainer", {"background: transparent", "border: none", "padding: 0px", "margin: 0px"});
    return r.join(QLatin1Char('\n'));
}

QString input_indicators() {
    const QString down = chevrons::chevron_url(QStringLiteral("down"), c("text.muted"));
    const QString up = chevrons::chevron_url(QStringLiteral("up"), c("text.muted"));
    const QString down_off = chevrons::chevron_url(QStringLiteral("down"), c("text.faint"));
    const QString up_off = chevrons::chevron_url(QStringLiteral("up"), c("text.faint"));
    if (down.isEmpty() || up.isEmpty() || down_off.isEmpty() || up_off.isEmpty()) return {};
    auto url = [](const QString& u) { return QStringLiteral("image: url(") + u + QLatin1Char(')'); };
    QStringList r;
    // A date box with a calendar pop-up has a combo-like lane of its own,
    // which would otherwise keep the system's dark button.
    r << rule("QComboBox::drop-down, QDateTimeEdit::drop-down",
              {"subcontrol-origin: border", "subcontrol-position: top right", "width: 24px", "border: none",
               "background: transparent"});
    r << rule("QComboBox::down-arrow", {url(down), "width: 10px", "height: 10px"});
    r << rule("QComboBox::down-arrow:disabled, QComboBox::down-arrow:off", {url(down_off)});
    r << rule("QAbstractSpinBox::up-button, QAbstractSpinBox::down-button",
              {"subcontrol-origin: border", "width: 18px", "border: none", "background: transparent"});
    r << rule("QAbstractSpinBox::up-button",
              {"subcontrol-position: top right", "margin: 2px 2px 0 0", "border-top-right-radius: 8px"});
    r << rule("QAbstractSpinBox::down-button",
              {"subcontrol-position: bottom right", "margin: 0 2px 2px 0", "border-bottom-right-radius: 8px"});
    r << rule("QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover",
              {"background-color: " + c("bg.card-hover")});
    r << rule("QAbstractSpinBox::up-button:pressed, QAbstractSpinBox::down-button:pressed",
              {"background-color: rgba(24, 200, 200, 0.16)"});
    r << rule("QAbstractSpinBox::up-arrow", {url(up), "width: 10px", "height: 10px"});
    r << rule("QAbstractSpinBox::down-arrow", {url(down), "width: 10px", "height: 10px"});
    r << rule("QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off", {url(up_off)});
    r << rule("QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off", {url(down_off)});
    // A submenu's entry: the same line chevron, never the toolkit's arrow.
    const QString right = chevrons::chevron_url(QStringLiteral("right"), c("text.muted"));
    if (!right.isEmpty()) r << rule("QMenu::right-arrow", {url(right), "width: 10px", "height: 10px", "margin-right: 8px"});
    return r.join(QLatin1Char('\n'));
}

QString sidebar(const QString& name) {
    return rule(QStringLiteral("QFrame#%1, QWidget#%1").arg(name),
                {"background-color: " + c("bg.surface"), "border: none", "border-right: 1px solid " + c("border.subtle")});
}

QString sidebar_item(const QString& name) {
    const QString b = QStringLiteral("QPushButton#") + name;
    QStringList r;
    r << rule(b, {"background-color: transparent", "color: " + c("text.muted"), "border: none", "border-radius: 12px",
                  "margin: 1px 8px", "padding: 12px 16px 12px 8px", "text-align: left", "font-size: 14px",
                  "font-weight: 400"});
    r << rule(b + ":hover", {"background-color: " + c("bg.card-hover"), "color: " + c("text.secondary")});
    r << rule(b + "[active=\"true\"]",
              {"background-color: rgba(24, 200, 200, 0.14)", "color: " + c("text.brand"), "font-weight: 600"});
    r << rule(b + "[compact=\"true\"]", {"text-align: center", "padding: 12px 8px"});
    return r.join(QLatin1Char('\n'));
}

QString sidebar_section_label(const QString& name) {
    const QString l = QStringLiteral("QLabel#") + name;
    QStringList r;
    r << rule(l, {"color: " + c("text.faint"), "font-size: 11px", "font-weight: 700", "letter-spacing: 1.5px",
                  "padding: 16px 16px 4px 16px"});
    r << rule(l + "[first=\"true\"]", {"padding: 0px 16px 0px 16px"});
    return r.join(QLatin1Char('\n'));
}

QString toast(const QString& name, const QString& variant) {
    const char* edge = "semantic.info";
    if (variant == QStringLiteral("success")) edge = "semantic.success";
    else if (variant == QStringLiteral("warning")) edge = "semantic.warning";
    else if (variant == QStringLiteral("error")) edge = "semantic.error";
    const QString f = QStringLiteral("QFrame#") + name;
    QStringList r;
    r << rule(f, {"background-color: " + c("bg.elevated"), "border: 1px solid " + c("border.default"),
                  "border-left: 3px solid " + c(edge), "border-radius: 12px", "padding: 12px 16px"});
    r << rule(f + " QLabel", {"color: " + c("text.primary"), "font-size: 14px"});
    return r.join(QLatin1Char('\n'));
}

QString label_styles() {
    QStringList r;
    const QString ui = font_stack();
    const QString mono = mono_stack();
    for (const auto& [key, entry] : TYPE()) {
        QString name = QString::fromStdString(key);
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString sel = QStringLiteral("QLabel#label_") + name;
        const QString family = key == "mono" ? mono : ui;
        if (key == "label")
            r << rule(sel, {"font-family: " + family, "font-size: " + px(entry.size),
                            "font-weight: " + QString::number(entry.weight),
                            "letter-spacing: " + num(entry.letter_spacing) + "px", "text-transform: uppercase"});
        else
            r << type_rules(sel, entry, family);
    }
    return r.join(QLatin1Char('\n'));
}

QString text_color_classes() {
    QStringList r;
    for (const auto& [name, key] : {std::pair{"text_primary", "text.primary"}, std::pair{"text_secondary", "text.secondary"},
                                    std::pair{"text_muted", "text.muted"}, std::pair{"text_faint", "text.faint"},
                                    std::pair{"text_brand", "text.brand"}, std::pair{"text_brand_soft", "text.brand-soft"}})
        r << rule(QStringLiteral("QLabel#") + QLatin1String(name), {"color: " + c(key)});
    return r.join(QLatin1Char('\n'));
}

QString high_contrast_overrides() {
    static const QString text = [] {
        const QString six = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox, QTimeEdit");
        QStringList r;
        r << rule("QWidget", {"color: #FFFFFF"});
        r << rule("QLabel", {"color: #FFFFFF"});
        r << rule("QLabel[muted=\"true\"], QLabel[muted=true]", {"color: #D6DBE4"});
        r << rule("QGroupBox", {"border: 1px solid #6B7382"});
        r << rule("QGroupBox::title", {"color: #FFFFFF"});
        // A plain button is the filled accent button: its text keeps the dark
        // ink, as white on the accent fill would lower the contrast.
        r << rule("QPushButton", {"border: 1px solid #8A93A3", "color: #0F1115"});
        r << rule("QPushButton[secondary=\"true\"]", {"border: 1px solid #9AA3B3", "color: #FFFFFF"});
        r << rule("QPushButton[danger=\"true\"], QPushButton#dangerBtn", {"border: 1px solid #FFB3B3", "color: #FFB3B3"});
        r << rule("QPushButton:disabled, QPushButton[secondary=\"true\"]:disabled, "
                  "QPushButton[danger=\"true\"]:disabled, QPushButton#primaryBtn:disabled, "
                  "QPushButton#secondaryBtn:disabled, QPushButton#dangerBtn:disabled",
                  {"color: #C4CAD4", "border: 1px dashed #8A93A3"});
        r << rule(six, {"color: #FFFFFF", "border: 1px solid #8A93A3"});
        r << rule(with_state(six, ":focus"), {"border: 1px solid #36E0E0"});
        r << rule("QComboBox QAbstractItemView", {"color: #FFFFFF", "border: 1px solid #8A93A3"});
        r << rule("QMenu", {"color: #FFFFFF", "border: 1px solid #8A93A3"});
        r << rule("QMenu::item:selected", {"background: #2A3340"});
        r << rule("QToolTip", {"color: #FFFFFF", "border: 1px solid #8A93A3"});
        r << rule("QTableWidget, QTableView, QListWidget, QListView, QTreeView", {"color: #FFFFFF"});
        r << rule("QHeaderView::section", {"color: #FFFFFF"});
        r << rule("QCheckBox, QRadioButton", {"color: #FFFFFF"});
        return r.join(QLatin1Char('\n'));
    }();
    return text;
}

QString bundle() {
    return QStringList{app_base(),
                       global_primitives(),
                       card(QStringLiteral("card")),
                       card(QStringLiteral("hero_card"), true),
                       primary_button(QStringLiteral("primaryBtn")),
                       secondary_button(QStringLiteral("secondaryBtn")),
                       danger_button(QStringLiteral("dangerBtn")),
                       text_input(),
                       input_indicators(),
                       sidebar(QStringLiteral("navSidebar")),
                       sidebar_item(QStringLiteral("navItem")),
                       sidebar_section_label(QStringLiteral("navSectionLabel")),
                       toast(QStringLiteral("toast"), QStringLiteral("info")),
                       label_styles(),
                       text_color_classes()}
        .join(QLatin1Char('\n'));
}

QString composed_app_stylesheet(const ConfigManager* config) {
    QString theme_name = look::theme(config);
    if (theme_name == QStringLiteral("light")) theme_name = QStringLiteral("dark");
    const QString base = themes::build_style(themes::get_palette(theme_name));
    QString design;
    try {
        design = bundle();
        if (look::high_contrast(config)) design += QLatin1Char('\n') + high_contrast_overrides();
    } catch (const std::exception& e) {
        log::warningf("Design-system stylesheet skipped: %s", e.what());
        design.clear();
    }
    return base + QLatin1Char('\n') + design;
}

void compose_app_stylesheet(const ConfigManager* config, QApplication* app) {
    if (!app) app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    const QString text = composed_app_stylesheet(config);
    try {
        apply_window_palette(app);
    } catch (...) {
        log_caught("stylesheets: compose_app_stylesheet");
    }
    // Through the recolouring setter, which keeps the sheet for an accent
    // change to recolour.
    const QString recoloured = palettes::recolouring_installed() ? palettes::remap(text, palettes::current_table()) : text;
    const bool same = app->styleSheet() == recoloured;
    palettes::set_app_stylesheet(app, text);
    if (!same) ++g_app_sets;
}

int app_stylesheet_sets() { return g_app_sets; }

bool apply_window_palette(QApplication* app) {
    if (!app) return false;
    const QColor base(c("bg.base"));
    QPalette pal = app->palette();
    bool changed = false;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (pal.color(group, QPalette::Window) != base) {
            pal.setColor(group, QPalette::Window, base);
            changed = true;
        }
    }
    if (changed) app->setPalette(pal);
    return changed;
}

}  // namespace orvane::gui::theme::stylesheets
