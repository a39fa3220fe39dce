// The phone app card offscreen: the QR image the build made (10 px a
// module, its quiet zone, dark on white), the display size and the
// unsmoothed scaling, the card with and without the image and with sync on
// and off, the copied link, and the ways in: the main window's hook, the
// sync section's "Show me how" and the card's own "Turn on sync".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/phone_intro.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/sync_frame.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/phone_app/phone_app_dialog.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/dashboard/window_sync.h"
#include "oslayer/fake/fake_os.h"
#include "sync/consent.h"
#include "sync/sync_switch.h"

using namespace orvane;
using namespace orvane::gui::phone_app;
using orvane::gui::dashboard::Dashboard;
namespace gs = orvane::gui::sync;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Every label text of the card, in order.
QStringList texts_of(QWidget* w, const QString& name = {}) {
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>(name))
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

QPushButton* button_reading(QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Answers each phone card the window's ports are asked to run: `inspect`
// sees it, shown as its modal run shows it, then `act` closes it (Done when
// none is given).
struct CardAnswer {
    test::FakeUiPorts& ports;
    int seen = 0;
    QWidget* parent = nullptr;
    bool sync_on = false;
    QStringList labels;
    CardAnswer(test::FakeUiPorts& ui, std::function<void(PhoneAppDialog*)> act = {}) : ports(ui) {
        ports.dialog_with = [this, act](QDialog& dialog) {
            auto* card = qobject_cast<PhoneAppDialog*>(&dialog);
            if (!card) return static_cast<int>(QDialog::Rejected);
            card->show();
            ++seen;
            parent = card->parentWidget();
            sync_on = card->sync_on();
            labels = texts_of(card);
            if (act) act(card);
            else card->done_button()->click();
            return card->result();
        };
    }
    ~CardAnswer() { ports.dialog_with = nullptr; }
};

}  // namespace

TEST(PhoneQrImage, TheBuiltImageIsTenPixelsAModuleWithItsQuietZoneDarkOnWhite) {
    const QImage image(qr_png_path());
    ASSERT_FALSE(image.isNull()) << qr_png_path().toStdString();
    ASSERT_EQ(image.width(), image.height());
    ASSERT_EQ(image.width() % QR_SOURCE_SCALE, 0);
    const int modules = image.width() / QR_SOURCE_SCALE;
    // A QR symbol is 17 + 4 × version modules; the quiet zone adds 4 a side.
    ASSERT_GE(modules, 21 + 8);
    EXPECT_EQ((modules - 8 - 17) % 4, 0) << modules;

    // Every 10 × 10 block is one colour, black or white.
    auto dark = [&](int mx, int my) { return qGray(image.pixel(mx * QR_SOURCE_SCALE, my * QR_SOURCE_SCALE)) < 128; };
    for (int my = 0; my < modules; ++my)
        for (int mx = 0; mx < modules; ++mx) {
            const QRgb first = image.pixel(mx * QR_SOURCE_SCALE, my * QR_SOURCE_SCALE);
            ASSERT_TRUE(qGray(first) == 0 || qGray(first) == 255) << mx << "," << my;
            for (int y = 0; y < QR_SOURCE_SCALE; ++y)
                for (int x = 0; x < QR_SOURCE_SCALE; ++x)
                    ASSERT_EQ(image.pixel(mx * QR_SOURCE_SCALE + x, my * QR_SOURCE_SCALE + y), first)
                        << "module " << mx << "," << my;
        }
    // The quiet zone: four white modules all round.
    for (int i = 0; i < modules; ++i)
        for (int q = 0; q < 4; ++q) {
            ASSERT_FALSE(dark(i, q));
            ASSERT_FALSE(dark(i, modules - 1 - q));
            ASSERT_FALSE(dark(q, i));
            ASSERT_FALSE(dark(modules - 1 - q, i));
        }
    // The three finder patterns start right inside it: a dark 7 × 7 ring
    // with a white ring and a dark 3 × 3 core.
    for (auto [ox, oy] : {std::pair{4, 4}, std::pair{modules - 11, 4}, std::pair{4, modules - 11}}) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_TRUE(dark(ox + i, oy) && dark(ox + i, oy + 6) && dark(ox, oy + i) && dark(ox + 6, oy + i));
        }
        EXPECT_FALSE(dark(ox + 1, oy + 1));
        EXPECT_TRUE(dark(ox + 3, oy + 3));
    }
}

TEST(PhoneQrImage, DisplaySizeIsAWholeNumberOfPixelsForEveryModule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double source, target;
        int want;
    };
    const Case cases[] = {
        {330, 200, 198},  // 33 modules at 6 px
        {330, 224, 231},  // 33 modules at 7 px
        {0, 200, 200},    {-330, 200, 200}, {330, 0, 200}, {nan, 200, 200}, {330, nan, 200},
        {25, 200, 200},   // 2.5 modules round to 2, at 100 px each
        {35, 200, 200},   // 3.5 round to 4, at 50 px each
        {5, 200, 200},    // less than one module counts as one
        {330, 10, 33},    // less than a pixel a module still draws one
        {290, 200, 203},  // 29 modules at 7 px (6.9 rounds up)
    };
    for (const Case& c : cases)
        EXPECT_EQ(qr_display_size(c.source, c.target), c.want) << c.source << " " << c.target;
}

TEST(PhoneQrImage, LoadingScalesWithoutSmoothingAndGivesNothingForAMissingOrBrokenFile) {
    test::TempDir dir;
    const QImage source(qr_png_path());
    ASSERT_FALSE(source.isNull());
    const QPixmap pic = load_qr_pixmap(QR_TARGET_PX);
    ASSERT_FALSE(pic.isNull());
    const int side = qr_display_size(source.width(), QR_TARGET_PX);
    EXPECT_EQ(pic.size(), QSize(side, side));
    // Only black and white: a smoothed scale would leave greys on the edges.
    const QImage shown = pic.toImage();
    std::set<int> greys;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) greys.insert(qGray(shown.pixel(x, y)));
    EXPECT_EQ(greys, (std::set<int>{0, 255}));
    EXPECT_EQ(load_qr_pixmap(224).width(), qr_display_size(source.width(), 224));

    EXPECT_TRUE(load_qr_pixmap(QR_TARGET_PX, QString::fromStdString(dir.file("none.png"))).isNull());
    test::write_bytes(dir.file("broken.png"), QByteArray("\x89PNG\r\n\x1a\n not really", 20));
    EXPECT_TRUE(load_qr_pixmap(QR_TARGET_PX, QString::fromStdString(dir.file("broken.png"))).isNull());
}

TEST(PhoneAppCard, SyncOnAndOffChangeOnlyTheAccountLineAndTheTurnOnButton) {
    struct Case {
        bool on;
        const char* line;
        const char* line_name;
        bool button;
    };
    const Case cases[] = {
        {true, ACCOUNT_LINE_ON, "phoneNote", false},
        {false, ACCOUNT_LINE_OFF, "phoneWarn", true},
    };
    for (const Case& c : cases) {
        PhoneAppDialog card(nullptr, c.on);
        EXPECT_EQ(card.windowTitle(), L(kTitle));
        EXPECT_EQ(card.title_label()->text(), L(kTitle));
        EXPECT_TRUE(texts_of(&card, L(c.line_name)).contains(L(c.line))) << c.on;
        EXPECT_FALSE(texts_of(&card).contains(L(c.on ? ACCOUNT_LINE_OFF : ACCOUNT_LINE_ON))) << c.on;
        EXPECT_EQ(button_reading(&card, L(kTurnOnSync)) != nullptr, c.button) << c.on;
        EXPECT_EQ(card.turn_on_sync_button() != nullptr, c.button);
        if (c.on) {
            EXPECT_TRUE(texts_of(&card, QStringLiteral("phoneWarn")).isEmpty());
        }
        // Neither Enter nor a default button ever presses one of the card's buttons.
        for (QPushButton* b : card.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault() || b->autoDefault());

        // The QR on its white plate, sized to the image plus 10 px a side.
        ASSERT_EQ(card.qr_label()->objectName(), QStringLiteral("phoneQr"));
        EXPECT_EQ(card.qr_label()->accessibleName(), QStringLiteral("QR code for ") + L(PHONE_APP_URL_SHORT));
        const QSize qr = card.qr_label()->pixmap().size();
        EXPECT_EQ(qr.width(), qr_display_size(QImage(qr_png_path()).width()));
        auto* plate = card.findChild<QFrame*>(QStringLiteral("phoneQrPlate"));
        ASSERT_TRUE(plate);
        EXPECT_EQ(plate->minimumSize(), qr + QSize(20, 20));
        EXPECT_EQ(plate->maximumSize(), qr + QSize(20, 20));
        EXPECT_TRUE(card.findChildren<QLabel*>(QStringLiteral("phoneQrMissing")).isEmpty());
    }
}

TEST(PhoneAppCard, WithoutTheImageThePlateShowsTheAddressAndEveryOtherLineStays) {
    test::TempDir dir;
    PhoneAppDialog with(nullptr, false);
    PhoneAppDialog without(nullptr, false, QString::fromStdString(dir.file("phone_qr.png")));
    ASSERT_EQ(without.qr_label()->objectName(), QStringLiteral("phoneQrMissing"));
    EXPECT_EQ(without.qr_label()->text(), L(PHONE_APP_URL_SHORT));
    EXPECT_TRUE(without.qr_label()->pixmap().isNull());
    EXPECT_EQ(without.qr_label()->accessibleName(), QStringLiteral("QR code for ") + L(PHONE_APP_URL_SHORT));

    // The same lines in the same order, plus the address in the plate.
    QStringList expected = texts_of(&with);
    const int url_at = expected.indexOf(L(PHONE_APP_URL_SHORT));
    ASSERT_GE(url_at, 0);
    expected.insert(url_at, L(PHONE_APP_URL_SHORT));
    EXPECT_EQ(texts_of(&without), expected);
    QStringList lines = texts_of(&without, QStringLiteral("phoneLine"));
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i], L(WHAT_IT_DOES[i]));
    EXPECT_TRUE(texts_of(&without, QStringLiteral("phoneNote")).contains(L(INSTALL_LINE)));
    EXPECT_TRUE(button_reading(&without, L(kCopyLink)));
    EXPECT_TRUE(button_reading(&without, L(kTurnOnSync)));
    EXPECT_TRUE(button_reading(&without, L(kDone)));
}

TEST(PhoneAppCard, CopyLinkPutsTheFullAddressOnTheClipboardAndSaysCopiedForAWhile) {
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    PhoneAppDialog card(nullptr, true);
    auto* url = card.findChild<QLabel*>(QStringLiteral("phoneUrl"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->text(), L(PHONE_APP_URL_SHORT));

    card.copy_button()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), L(PHONE_APP_URL));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("https://")));
    EXPECT_EQ(card.copy_button()->text(), L(kCopied));
    EXPECT_EQ(card.copied_timer()->interval(), 1800);
    EXPECT_TRUE(card.copied_timer()->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(card.copy_button()->text(), L(kCopyLink), 15000);

    // A second copy restarts the wait; the card going away with it pending is quiet.
    auto* gone = new PhoneAppDialog(nullptr, true);
    EXPECT_EQ(gone->copy_link(), L(PHONE_APP_URL));
    delete gone;
    QTest::qWait(50);
}

TEST(PhoneAppIntro, ResetClearsTheStampAndNamesItsKey) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    phone_intro::mark_intro_shown(config, 1'800'000'000.0);
    ASSERT_GT(phone_intro::intro_shown_at(config), 0.0);
    EXPECT_EQ(phone_intro::reset_intro(config), (std::vector<std::string>{"phone_app_intro_at"}));
    EXPECT_EQ(phone_intro::intro_shown_at(config), 0.0);
    EXPECT_EQ(config.get({"state", "phone_app_intro_at"}).get<double>(), 0.0);
    EXPECT_TRUE(phone_intro::should_show_intro(1'800'000'000.0, 1'700'000'000.0, phone_intro::intro_shown_at(config)));
}

namespace {

// The real sync, but for the tab lines' Turn on when the test takes it.
struct PhoneSync : gs::WindowSync {
    using gs::WindowSync::WindowSync;
    std::function<void()> settings_opened;
    void open_sync_settings_from_tab(Dashboard& w) override {
        if (settings_opened) settings_opened();
        else gs::WindowSync::open_sync_settings_from_tab(w);
    }
};

// No cycle runs by itself; one asked for succeeds.
gs::DriverOptions phone_sync_options() {
    gs::DriverOptions options = gs::program_driver_options();
    options.startup_delay_ms = 3600 * 1000;
    options.run_cycle = [](const gs::CycleContext&) {
        sync::CycleResult r;
        r.ok = true;
        return r;
    };
    return options;
}

// The real phone card and sync in the window's frame.
struct PhoneParts : test::WithSync<test::BareFrame, PhoneSync> {
    PhoneParts() : WithSync(phone_sync_options()) {}
    void open_phone_app(Dashboard& w) override { run_phone_app(w.ui(), &w); }
};

// A main window with sync and the phone card installed; sync on (the
// switch and a consent on record) when asked.  No cycle runs by itself.
struct PhoneWindow {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    PhoneParts parts;
    // The window's ports: the card runs through them.
    test::FakeUiPorts ui;
    std::unique_ptr<Dashboard> window;
    int sync_settings_opened = 0;

    explicit PhoneWindow(bool sync_on, bool record_sync_settings = false) {
        gs::reset_sync_shutdown_for_tests();
        if (sync_on) {
            sync::SYNC_ENABLED.set(config, true);
            sync::record_consent(config);
        }
        if (record_sync_settings) parts.real_sync.settings_opened = [this] { ++sync_settings_opened; };
        window = std::make_unique<Dashboard>(ui, parts, &config, false,
                                             gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
        window->resize(1200, 800);
        window->show();
    }
    ~PhoneWindow() {
        window->frame().sync().shutdown_sync(*window);
        window.reset();
        gs::reset_sync_shutdown_for_tests();
    }
};

}  // namespace

TEST(PhoneAppCard, SyncIsAskedOfTheMainWindowTheHostIsOrSitsIn) {
    QWidget loose;
    EXPECT_FALSE(sync_is_on(nullptr));
    EXPECT_FALSE(sync_is_on(&loose));
    EXPECT_FALSE(open_sync_settings(nullptr));
    EXPECT_FALSE(open_sync_settings(&loose));
    for (bool on : {true, false}) {
        PhoneWindow w(on);
        ASSERT_TRUE(gs::driver_of(*w.window));
        auto* inside = new QLabel(w.window->centralWidget());
        EXPECT_EQ(sync_is_on(w.window.get()), on);
        EXPECT_EQ(sync_is_on(inside), on);
        EXPECT_EQ(PhoneAppDialog(inside).sync_on(), on);
    }
    {  // The switch on with nothing agreed to reads as off.
        PhoneWindow w(false);
        sync::SYNC_ENABLED.set(w.config, true);
        EXPECT_FALSE(sync_is_on(w.window.get()));
    }
    {  // A main window without sync reads as off.
        test::TempDir dir;
        ConfigManager config(dir.file("config.json"), default_config());
        sync::SYNC_ENABLED.set(config, true);
        sync::record_consent(config);
        Dashboard bare(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
        EXPECT_FALSE(sync_is_on(&bare));
    }
}

TEST(PhoneAppCard, TheWindowsHookOpensTheCardOverItAndTurnOnSyncOpensTheSyncSettings) {
    PhoneWindow w(false, true);
    {  // The window's hook (the intro capsule's "Show me" and the features directory).
        CardAnswer answer(w.ui);
        w.window->open_phone_app_card();
        EXPECT_EQ(answer.seen, 1);
        EXPECT_EQ(answer.parent, w.window.get());
        EXPECT_FALSE(answer.sync_on);
        EXPECT_TRUE(answer.labels.contains(L(ACCOUNT_LINE_OFF)));
        EXPECT_EQ(w.sync_settings_opened, 0);  // Done opens nothing
    }
    {  // Turn on sync: the card closes, then the sync section opens.
        bool visible_when_opened = true;
        CardAnswer answer(w.ui, [&](PhoneAppDialog* card) {
            w.parts.real_sync.settings_opened = [&, card] {
                ++w.sync_settings_opened;
                visible_when_opened = card->isVisible();
            };
            card->turn_on_sync_button()->click();
            EXPECT_EQ(card->result(), QDialog::Accepted);
        });
        w.window->open_phone_app_card();
        EXPECT_EQ(answer.seen, 1);
        EXPECT_EQ(w.sync_settings_opened, 1);
        EXPECT_FALSE(visible_when_opened);
    }
    {  // Over a window that is not the main window, Turn on sync only closes.
        QWidget other;
        other.show();
        PhoneAppDialog card(&other, false);
        card.show();
        card.turn_on_sync_button()->click();
        EXPECT_FALSE(card.isVisible());
        EXPECT_EQ(card.result(), QDialog::Accepted);
        EXPECT_EQ(w.sync_settings_opened, 1);
    }
}

TEST(PhoneAppCard, TheSyncSectionsShowMeHowOpensTheCardTellingWhetherSyncIsOn) {
    for (bool on : {false, true}) {
        PhoneWindow w(on);
        ASSERT_TRUE(w.window->switch_to_tab(QStringLiteral("Settings")));
        ASSERT_NE(w.window->settings_page(), nullptr);
        ASSERT_TRUE(w.window->settings_page()->open_settings_category(QStringLiteral("advanced")));
        auto* show_me = w.window->findChild<QPushButton*>(QStringLiteral("syncPhoneApp"));
        ASSERT_TRUE(show_me);
        CardAnswer answer(w.ui);
        show_me->click();
        EXPECT_EQ(answer.seen, 1) << on;
        EXPECT_EQ(answer.parent, w.window.get());
        EXPECT_EQ(answer.sync_on, on);
        EXPECT_TRUE(answer.labels.contains(L(on ? ACCOUNT_LINE_ON : ACCOUNT_LINE_OFF))) << on;
    }
}
