// The contrast of every button's text against its own fill, measured on
// the painted pixels (WCAG 2 ratio), in the teal and rose accents and in
// high contrast: the application stylesheet's primary, secondary, danger
// and disabled buttons, and the nudge card's locked primary and the
// shortcut number on its primary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <map>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "oslayer/fake/fake_os.h"
#include "takeover/fake_screens.h"

using namespace orvane;

namespace {

double contrast_channel(int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double contrast_luminance(QRgb p) {
    return 0.2126 * contrast_channel(qRed(p)) + 0.7152 * contrast_channel(qGreen(p)) +
           0.0722 * contrast_channel(qBlue(p));
}

double contrast_ratio(QRgb a, QRgb b) {
    const double la = contrast_luminance(a), lb = contrast_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The fill is the commonest colour inside the area; the text's contrast is
// the most any pixel of the area reaches against it (the core of a glyph
// carries the text colour itself, its edges are blends).
double contrast_of_text(const QImage& picture, QRect area) {
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    area = area.intersected(img.rect());
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[img.pixel(x, y) | 0xFF000000u];
    QRgb fill = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, fill = colour;
    double best = 1.0;
    for (const auto& [colour, n] : counts) best = std::max(best, contrast_ratio(colour, fill));
    return best;
}

struct ContrastPalette {
    const char* name;
    const char* accent;
    bool high_contrast;
};

class ButtonContrast : public ::testing::TestWithParam<ContrastPalette> {
protected:
    void SetUp() override {
        gui::theme::motion::set_reduce_motion(true);
        gui::theme::palettes::reset_for_tests();
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        config->set({"settings", "ui_palette"}, GetParam().accent);
        config->set({"settings", "high_contrast"}, GetParam().high_contrast);
        gui::theme::palettes::apply(config.get());
        gui::theme::stylesheets::compose_app_stylesheet(config.get(), qApp);
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        gui::theme::palettes::reset_for_tests();
        gui::theme::motion::set_reduce_motion(false);
    }
    // Enabled text at least 4.5:1, disabled 3:1, and 7:1 for any text in
    // high contrast.
    double floor_for(bool enabled) const { return GetParam().high_contrast ? 7.0 : enabled ? 4.5 : 3.0; }

    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
    os::fake::ScopedFakePlatform os;
    test::FakeScreens screens;
};

}  // namespace

// The measure itself: painted text of a known colour on a known fill
// reads as the ratio of those two colours.
TEST(ButtonContrastMeasure, PaintedTextReadsAsItsColours) {
    struct Case {
        QColor ink, fill;
        double ratio;
    };
    for (const Case& c : {Case{Qt::white, QColor(0x18, 0xC8, 0xC8), 2.07}, Case{QColor(0x0F, 0x11, 0x15), QColor(0x18, 0xC8, 0xC8), 9.12},
                          Case{QColor(0x6A, 0x72, 0x7F), QColor(0x25, 0x2B, 0x38), 2.93}}) {
        QImage img(160, 40, QImage::Format_RGB32);
        img.fill(c.fill);
        QPainter p(&img);
        QFont f = p.font();
        f.setPixelSize(15);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(c.ink);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Save the plan"));
        p.end();
        EXPECT_NEAR(contrast_of_text(img, img.rect()), c.ratio, 0.05) << c.ink.name().toStdString();
    }
}

TEST_P(ButtonContrast, ApplicationButtons) {
    struct Kind {
        const char* name;
        const char* property;  // a dynamic property set true, or none
        bool enabled;
    };
    const std::vector<Kind> kinds = {
        {"primary", nullptr, true},          {"secondary", "secondary", true}, {"danger", "danger", true},
        {"disabled", nullptr, false},        {"disabled secondary", "secondary", false},
        {"disabled danger", "danger", false},
    };
    QWidget window;  // filled with the window colour, as every window is
    auto* column = new QVBoxLayout(&window);
    std::vector<QPushButton*> buttons;
    for (const auto& k : kinds) {
        auto* b = new QPushButton(QStringLiteral("Save the plan"));
        if (k.property) b->setProperty(k.property, true);
        b->setEnabled(k.enabled);
        column->addWidget(b);
        buttons.push_back(b);
    }
    window.show();
    QApplication::processEvents();
    const QImage picture = window.grab().toImage();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Clear of the rounded corners and the border: only the fill and the
        // text are there.
        const QRect inside = buttons[i]->geometry().adjusted(12, 3, -12, -3);
        EXPECT_GE(contrast_of_text(picture, inside), floor_for(kinds[i].enabled))
            << GetParam().name << ": " << kinds[i].name;
    }
}

TEST_P(ButtonContrast, NudgeCardPrimaryLockedAndItsNumber) {
    gui::overlay::CardInputs in;
    in.message = QStringLiteral("Twenty minutes of Steam so far.");
    in.severity = QStringLiteral("warn");
    in.reason = json{{"v", 2}, {"kind", "distraction"}, {"app", "steam"}};
    in.lock_seconds = 10;
    orvane::test::FakeUiPorts ui;
    auto card = std::make_unique<gui::overlay::OverlayWindow>(ui, in);
    card->show();
    QApplication::processEvents();
    auto* primary = card->findChild<QPushButton*>(QStringLiteral("nudgePrimary"));
    ASSERT_NE(primary, nullptr);
    ASSERT_FALSE(primary->isEnabled());
    ASSERT_TRUE(primary->text().startsWith(QStringLiteral("Take it in")));
    auto* number = primary->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(number, nullptr);

    number->hide();
    const QImage locked = primary->grab().toImage();
    EXPECT_GE(contrast_of_text(locked, primary->rect().adjusted(10, 3, -10, -3)), floor_for(false))
        << GetParam().name << ": the locked primary";

    // The number keeps its colour through the lock and is the text of an
    // enabled button once the lock ends.
    number->show();
    const QImage with_number = primary->grab().toImage();
    EXPECT_GE(contrast_of_text(with_number, number->geometry().adjusted(-2, -2, 2, 2)), floor_for(true))
        << GetParam().name << ": the shortcut number";
}

INSTANTIATE_TEST_SUITE_P(Palettes, ButtonContrast,
                         ::testing::Values(ContrastPalette{"teal", "teal", false},
                                           ContrastPalette{"rose", "rose", false},
                                           ContrastPalette{"high contrast", "teal", true}),
                         [](const auto& info) { return std::string(info.param.accent) + (info.param.high_contrast ? "_hc" : ""); });
