// The co-working and calm-down forms offscreen: the duration kept in step
// between the chips and the spin box (one table over both forms), the
// answers handed back (trimmed, never below a minute), the focus and the
// three ways of closing without an answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "gui/companion_chat/cowork_forms/calm_down_dialog.h"
#include "gui/companion_chat/cowork_forms/cowork_start_dialog.h"

namespace orvane::gui::cowork_forms {
namespace {

// One form behind the parts the table needs.
struct FormUnderTest {
    std::unique_ptr<QDialog> dialog;
    DurationPicker* picker;
    std::function<int()> answer;
};

FormUnderTest cowork_form(int minutes) {
    auto* d = new CoworkStartDialog(nullptr, QString(), minutes);
    return {std::unique_ptr<QDialog>(d), d->duration(), [d] { return d->selected_duration(); }};
}

FormUnderTest calm_form(int minutes) {
    auto* d = new CalmDownDialog(nullptr, minutes);
    return {std::unique_ptr<QDialog>(d), d->duration(), [d] { return d->selected_duration(); }};
}

QPushButton* chip_labelled(DurationPicker* p, const char* label) {
    for (QPushButton* c : p->chips())
        if (c->text() == QString::fromUtf8(label)) return c;
    return nullptr;
}

void type_minutes(DurationPicker* p, const QString& text) {
    p->spin_box()->selectAll();
    QTest::keyClicks(p->spin_box(), text);
}

TEST(CoworkForms, DurationTable) {
    struct Case {
        const char* name;
        std::function<FormUnderTest(int)> make;
        int given;
        std::function<void(DurationPicker*)> act;  // may be empty
        int chip;     // the chosen chip's minutes, 0 for none
        int spin;     // what the spin box shows
        int answer;   // what the form hands back
    };
    const auto none = std::function<void(DurationPicker*)>();
    const Case cases[] = {
        {"co-working opens on 50", cowork_form, 50, none, 50, 50, 50},
        {"calm-down opens on 30", calm_form, 30, none, 30, 30, 30},
        {"co-working: 0 stands for 50", cowork_form, 0, none, 50, 50, 50},
        {"calm-down: 0 stands for 30", calm_form, 0, none, 30, 30, 30},
        {"a default no chip has", cowork_form, 40, none, 0, 40, 40},
        {"a default past the spin box keeps its value", cowork_form, 300, none, 0, 240, 300},
        {"typing 55 chooses no chip", cowork_form, 50, [](DurationPicker* p) { type_minutes(p, "55"); }, 0, 55, 55},
        {"stepping on to 60 chooses 1 hr", calm_form, 30,
         [](DurationPicker* p) {
             type_minutes(p, "55");
             p->spin_box()->stepUp();
         },
         60, 60, 60},
        {"the 90 min chip sets the spin box", cowork_form, 50,
         [](DurationPicker* p) { chip_labelled(p, "90 min")->click(); }, 90, 90, 90},
        {"the 15 min chip, then typing 25", calm_form, 30,
         [](DurationPicker* p) {
             chip_labelled(p, "15 min")->click();
             type_minutes(p, "25");
         },
         0, 25, 25},
        {"typing back to a chip's minutes chooses it", cowork_form, 50,
         [](DurationPicker* p) {
             type_minutes(p, "35");
             type_minutes(p, "25");
         },
         25, 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormUnderTest f = c.make(c.given);
        if (c.act) c.act(f.picker);
        EXPECT_EQ(f.picker->chosen_chip(), c.chip);
        int checked = 0;
        for (QPushButton* chip : f.picker->chips()) checked += chip->isChecked();
        EXPECT_EQ(checked, c.chip ? 1 : 0) << "at most one chip shows as chosen";
        EXPECT_EQ(f.picker->spin_box()->value(), c.spin);
        EXPECT_EQ(f.answer(), c.answer);
    }
}

TEST(CoworkForms, TheSpinBoxAndChips) {
    CalmDownDialog calm;
    const QSpinBox* spin = calm.duration()->spin_box();
    EXPECT_EQ(spin->minimum(), 5);
    EXPECT_EQ(spin->maximum(), 240);
    EXPECT_EQ(spin->singleStep(), 5);
    EXPECT_EQ(spin->suffix(), QStringLiteral(" min"));
    QStringList labels;
    for (QPushButton* c : calm.duration()->chips()) labels << c->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("15 min"), QStringLiteral("30 min"), QStringLiteral("1 hr")}));
}

TEST(CoworkForms, AnswersComeBackTrimmed) {
    CoworkStartDialog cowork(nullptr, QStringLiteral("  Finish the launch email  "), 25, true);
    EXPECT_EQ(cowork.selected_intent(), QStringLiteral("Finish the launch email"));
    EXPECT_TRUE(cowork.selected_suggestions_enabled());
    EXPECT_EQ(cowork.windowTitle(), QStringLiteral("Start co-working"));
    EXPECT_TRUE(cowork.suggestions_box()->toolTip().contains(QStringLiteral("<b>Off (default):</b>")));
    cowork.intent_input()->setText(QStringLiteral("   "));
    EXPECT_EQ(cowork.selected_intent(), QString()) << "a blank intent is empty: the caller starts nothing";
    EXPECT_FALSE(CoworkStartDialog().selected_suggestions_enabled());

    CalmDownDialog calm;
    calm.text_input()->setPlainText(QStringLiteral("  \n\t "));
    EXPECT_EQ(calm.selected_overwhelm_text(), QString());
    calm.text_input()->setPlainText(QStringLiteral("\n the tax letter \n"));
    EXPECT_EQ(calm.selected_overwhelm_text(), QStringLiteral("the tax letter"));
}

TEST(CoworkForms, OpeningFocusesTheTextWithTheIntentSelected) {
    CoworkStartDialog cowork(nullptr, QStringLiteral("Outline the chapter"));
    cowork.show();
    EXPECT_EQ(cowork.focusWidget(), cowork.intent_input());
    EXPECT_EQ(cowork.intent_input()->selectedText(), QStringLiteral("Outline the chapter"));
    EXPECT_TRUE(cowork.isModal());
    CalmDownDialog calm;
    calm.show();
    EXPECT_EQ(calm.focusWidget(), calm.text_input());
}

TEST(CoworkForms, OnlyTheAcceptButtonAccepts) {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> act;
        int result;
    };
    const auto click = [](const char* name) {
        return [name](QDialog& d) { d.findChild<QPushButton*>(QString::fromLatin1(name))->click(); };
    };
    const Case cases[] = {
        {"the accept button", click("acceptButton"), QDialog::Accepted},
        {"the cancel button", click("cancelButton"), QDialog::Rejected},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
        {"the close button", [](QDialog& d) { d.close(); }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        for (bool calm : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (calm ? " (calm-down)" : " (co-working)"));
            std::unique_ptr<QDialog> d(calm ? static_cast<QDialog*>(new CalmDownDialog)
                                            : static_cast<QDialog*>(new CoworkStartDialog));
            int finished = -1;
            QObject::connect(d.get(), &QDialog::finished, [&](int r) { finished = r; });
            d->open();
            c.act(*d);
            EXPECT_EQ(finished, c.result);
            EXPECT_FALSE(d->isVisible());
        }
    }
}

// The application stylesheet gives every widget 14 px; the headings keep
// their own size under it.
TEST(CoworkForms, HeadingsKeepTheirSizeUnderTheAppStylesheet) {
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QWidget { font-size: 14px; }"));
    for (bool calm : {false, true}) {
        std::unique_ptr<QDialog> d(calm ? static_cast<QDialog*>(new CalmDownDialog)
                                        : static_cast<QDialog*>(new CoworkStartDialog));
        auto* heading = d->findChild<QLabel*>(QStringLiteral("formHeading"));
        ASSERT_NE(heading, nullptr);
        heading->ensurePolished();
        EXPECT_EQ(heading->font().pixelSize(), calm ? 20 : 18);
    }
    qApp->setStyleSheet(before);
}

}  // namespace
}  // namespace orvane::gui::cowork_forms
