// The shared helpers that carry outside text to widgets, over hostile texts:
// every label, tooltip, button, check box, menu entry and rich piece shows
// the words as written, makes no mnemonic and loads no picture; and the
// probe the page runs use really sees each of those faults.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "fakes/event_wait.h"
#include "fakes/outside_text.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/surfaces/plain_text.h"

namespace orvane::gui::surfaces {
namespace {

using test::outside::Probe;

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

TEST(PlainText, EveryHelperShowsOutsideTextAsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Probe probe(dir.path());
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    auto* menu = new QMenu(&root);
    for (const auto& h : probe.texts()) {
        col->addWidget(plain_label(h.text, &root));
        auto* later = new QLabel(QStringLiteral("<i>program's own</i>"), &root);
        set_plain(later, h.text);
        col->addWidget(later);
        auto* tipped = new QLabel(QStringLiteral("x"), &root);
        tipped->setToolTip(plain_tip(QStringLiteral("Stop %1.").arg(h.text)));
        col->addWidget(tipped);
        col->addWidget(new QPushButton(plain_button(h.text), &root));
        col->addWidget(new QCheckBox(plain_button(h.text), &root));
        menu->addAction(plain_menu(h.text));
        auto* rich = new QLabel(&root);
        rich->setTextFormat(Qt::RichText);
        rich->setText(QStringLiteral("<b>Due:</b> %1 at %2").arg(plain_html(h.text), QStringLiteral("9:00")));
        col->addWidget(rich);
        col->addWidget(new controls::ElidedLabel(h.text, &root));
    }
    root.resize(600, 400);
    root.show();
    test::run_events_for(50);
    probe.show_tooltips(&root);

    std::set<QString> markers;
    const auto faults = probe.faults_under(&root, &markers);
    EXPECT_TRUE(faults.empty()) << joined(faults);
    EXPECT_EQ(markers.size(), probe.texts().size()) << "every hostile text reached a widget";
    const auto [untouched, trusted] = probe.untouched();
    EXPECT_TRUE(untouched) << "the picture named in a title was read";
    if (!trusted) GTEST_LOG_(INFO) << "this file system keeps no access times: the picture check proves nothing here";
}

TEST(PlainText, TooltipKeepsSpacesAndLinesOfANote) {
    for (const QString& note : {QStringLiteral("first  line\n<b>second</b> line"), QStringLiteral("a &amp; b\n\nc"),
                                QStringLiteral("just words"), QStringLiteral("&lt;tag&gt; spelled out")}) {
        EXPECT_EQ(test::outside::shown_auto(plain_tip(note)), note) << note.toStdString();
        EXPECT_TRUE(test::outside::pictures_in(plain_tip(QStringLiteral("<img src=\"x.png\">"))).isEmpty());
    }
    // Words Qt reads as plain text go through untouched, so a tooltip of the
    // program's own looks as it always did.
    EXPECT_EQ(plain_tip(QStringLiteral("Start the timer.")), QStringLiteral("Start the timer."));
    EXPECT_EQ(plain_menu(QStringLiteral("Q&A\tprep")), QStringLiteral("Q&&A prep"));
}

// The probe the page runs rely on finds each fault it is there to find: a
// raw tooltip or label read as markup, an escaped text shown as entities, an
// "&" eaten as a mnemonic, a "%1" filled in by a second arg(), and a
// picture loaded from a title.
TEST(PlainText, ProbeFindsEachFault) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Probe probe(dir.path());
    const auto& bold = probe.text("bold tag");
    const auto& entity = probe.text("entity");
    const auto& amp = probe.text("ampersand");
    const auto& markers = probe.text("place markers");
    const auto& image = probe.text("image tag");

    struct Case {
        const char* fault;
        std::function<QWidget*(QWidget*)> make;
    };
    const std::vector<Case> cases = {
        {"raw tooltip", [&](QWidget* p) { auto* l = new QLabel(QStringLiteral("x"), p); l->setToolTip(bold.text); return l; }},
        {"raw label", [&](QWidget* p) { return new QLabel(bold.text, p); }},
        {"escaped twice", [&](QWidget* p) { auto* l = new QLabel(QStringLiteral("x"), p); l->setToolTip(entity.text.toHtmlEscaped()); return l; }},
        {"mnemonic", [&](QWidget* p) { return new QPushButton(amp.text, p); }},
        {"menu mnemonic", [&](QWidget* p) { auto* m = new QMenu(p); m->addAction(amp.text); return m; }},
        {"arg chain", [&](QWidget* p) { return new QLabel(QStringLiteral("%1 (%2)").arg(markers.text).arg(3), p); }},
        {"picture", [&](QWidget* p) { return new QLabel(image.text, p); }},
    };
    for (const Case& c : cases) {
        QWidget root;
        QWidget* made = c.make(&root);
        (void)made;
        EXPECT_FALSE(probe.faults_under(&root).empty()) << c.fault;
    }

    // A label that loads the picture moves its access time.
    QWidget root;
    auto* raw = new QLabel(image.text, &root);
    root.show();
    (void)raw->sizeHint();
    test::run_events_for(50);
    const auto [untouched, trusted] = probe.untouched();
    if (trusted) {
        EXPECT_FALSE(untouched) << "a raw label loaded the picture and the probe did not see it";
    }
}

}  // namespace
}  // namespace orvane::gui::surfaces
