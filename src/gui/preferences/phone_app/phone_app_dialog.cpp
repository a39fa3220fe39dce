#include "gui/preferences/phone_app/phone_app_dialog.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <exception>
#include <memory>

#include "core/log.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window_api/page_host.h"
#include "gui/preferences/sync/sync_install.h"
#include "gui/theme/assets.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::phone_app {

namespace tk = orvane::gui::theme;
using dashboard::PageHost;

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }
QString U(const char* s) { return QString::fromUtf8(s); }

// Half-way values go to the even neighbour (2.5 -> 2, 3.5 -> 4).
double round_half_even(double x) {
    const double down = std::floor(x);
    const double diff = x - down;
    if (diff < 0.5) return down;
    if (diff > 0.5) return down + 1;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1;
}

// The host itself, then the window it sits in when that is another widget:
// the first main window among them.
PageHost* main_window_of(QWidget* host) {
    if (!host) return nullptr;
    std::array<QWidget*, 2> candidates = {host, host->window()};
    for (QWidget* c : candidates)
        if (auto* d = dynamic_cast<PageHost*>(c)) return d;
    return nullptr;
}

QString card_qss() {
    const QString brand = tk::TEXT_BRAND();
    return QStringLiteral(
               "QFrame#phoneQrPlate { background: %1; border: none; border-radius: %2px; }\n"
               "QLabel#phoneQr { background: transparent; }\n"
               "QLabel#phoneQrMissing { background: transparent; color: %3; font-size: 15px; font-weight: 700; }\n"
               "QLabel#phoneUrl { color: %4; font-size: 14px; font-weight: 700; letter-spacing: 0.2px; }\n"
               "QPushButton#phoneCopy { background: rgba(24, 200, 200, 0.14); color: %4; border: none;"
               " border-radius: %5px; padding: 6px 12px; font-size: 12px; font-weight: 700; min-width: 0px; }\n"
               "QPushButton#phoneCopy:hover { background: rgba(24, 200, 200, 0.26); color: %6; }\n"
               "QLabel#phoneDot { color: %4; font-size: 13px; font-weight: 700; }\n"
               "QLabel#phoneLine { color: %7; font-size: 13px; }\n"
               "QLabel#phoneNote { color: %8; font-size: 12px; }\n"
               "QLabel#phoneWarn { color: %9; font-size: 12px; }\n")
        .arg(L(QR_PLATE))
        .arg(tk::RADIUS_MD)
        .arg(L(tk::TEXT_ON_BRAND), brand)
        .arg(tk::PANEL_ROW_RADIUS)
        .arg(tk::BRAND_TEAL_HOVER(), L(tk::TEXT_SECONDARY), L(tk::TEXT_MUTED), L(tk::BRAND_AMBER));
}

QLabel* wrapped(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(L(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

QString qr_png_path() { return tk::assets_dir() + QStringLiteral("/phone_qr.png"); }

int qr_display_size(double source_px, double target_px) {
    if (!std::isfinite(source_px) || !std::isfinite(target_px) || source_px <= 0 || target_px <= 0)
        return QR_TARGET_PX;
    const double modules = std::max(1.0, round_half_even(source_px / QR_SOURCE_SCALE));
    const double per_module = std::max(1.0, round_half_even(target_px / modules));
    return static_cast<int>(per_module * modules);
}

QPixmap load_qr_pixmap(int target_px, const QString& path) {
    try {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull()) return {};
        const int side = qr_display_size(image.width(), target_px);
        return QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation));
    } catch (const std::exception& e) {
        log::infof("phone QR image not loaded: %s", std::string(e.what()));
        return {};
    }
}

bool sync_is_on(QWidget* host) {
    try {
        PageHost* w = main_window_of(host);
        if (!w) return false;
        gui::sync::SyncDriver* driver = gui::sync::driver_of(w->widget());
        return driver && driver->sync_ready();
    } catch (...) {
        return false;
    }
}

bool open_sync_settings(QWidget* host) {
    try {
        PageHost* w = main_window_of(host);
        if (!w) return false;
        w->open_sync_settings_from_tab();
        return true;
    } catch (const std::exception& e) {
        log::infof("sync settings from the phone card failed: %s", std::string(e.what()));
        return false;
    }
}

PhoneAppDialog::PhoneAppDialog(QWidget* parent, std::optional<bool> sync_on, const QString& qr_path)
    : PanelDialog(U(kTitle),
                  [&] {
                      surfaces::PanelOptions o;
                      o.parent = parent;
                      o.card_width = CARD_WIDTH;
                      return o;
                  }()),
      host_(parent) {
    setObjectName(QStringLiteral("phoneAppDialog"));
    set_place_on_show(true);
    sync_on_ = sync_on.has_value() ? *sync_on : sync_is_on(parent);

    QVBoxLayout* body = this->body();
    body->setSpacing(10);

    QLabel* sub = wrapped(U(kSubtitle), "panelSub", this);
    body->addWidget(sub);

    // The code on its white plate, or the address in words when the image
    // cannot be had.
    auto* plate = new QFrame(this);
    plate->setObjectName(QStringLiteral("phoneQrPlate"));
    auto* plate_box = new QVBoxLayout(plate);
    plate_box->setContentsMargins(QR_PLATE_PAD, QR_PLATE_PAD, QR_PLATE_PAD, QR_PLATE_PAD);
    qr_ = new QLabel(plate);
    qr_->setAlignment(Qt::AlignCenter);
    qr_->setAccessibleName(U(kQrAccessiblePrefix) + L(PHONE_APP_URL_SHORT));
    const QPixmap pic = load_qr_pixmap(QR_TARGET_PX, qr_path.isEmpty() ? qr_png_path() : qr_path);
    if (!pic.isNull()) {
        qr_->setObjectName(QStringLiteral("phoneQr"));
        qr_->setPixmap(pic);
        qr_->setFixedSize(pic.size());
        plate->setFixedSize(pic.width() + 2 * QR_PLATE_PAD, pic.height() + 2 * QR_PLATE_PAD);
    } else {
        qr_->setObjectName(QStringLiteral("phoneQrMissing"));
        qr_->setText(L(PHONE_APP_URL_SHORT));
        qr_->setWordWrap(true);
        qr_->setTextFormat(Qt::PlainText);
    }
    plate_box->addWidget(qr_, 0, Qt::AlignCenter);
    body->addWidget(plate, 0, Qt::AlignHCenter);

    // The address in words and its copy button.
    auto* url_row = new QHBoxLayout;
    url_row->setSpacing(tk::SPACE_2);
    auto* url = new QLabel(L(PHONE_APP_URL_SHORT), this);
    url->setObjectName(QStringLiteral("phoneUrl"));
    url->setTextFormat(Qt::PlainText);
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    url->setCursor(Qt::IBeamCursor);
    url_row->addWidget(url);
    url_row->addStretch(1);
    copy_ = new QPushButton(U(kCopyLink), this);
    copy_->setObjectName(QStringLiteral("phoneCopy"));
    copy_->setCursor(Qt::PointingHandCursor);
    copy_->setAutoDefault(false);
    copy_->setDefault(false);
    connect(copy_, &QPushButton::clicked, this, [this] { copy_link(); });
    url_row->addWidget(copy_);
    body->addLayout(url_row);

    copied_timer_ = new QTimer(this);
    copied_timer_->setObjectName(QStringLiteral("phoneCopiedTimer"));
    copied_timer_->setSingleShot(true);
    copied_timer_->setInterval(COPIED_MS);
    connect(copied_timer_, &QTimer::timeout, this, [this] {
        if (copy_) copy_->setText(U(kCopyLink));
    });

    for (const char* line : WHAT_IT_DOES) {
        auto* row = new QHBoxLayout;
        row->setSpacing(tk::SPACE_2);
        auto* dot = new QLabel(QStringLiteral("\u2022"), this);
        dot->setObjectName(QStringLiteral("phoneDot"));
        dot->setFixedWidth(10);
        dot->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        row->addWidget(dot, 0, Qt::AlignTop);
        row->addWidget(wrapped(U(line), "phoneLine", this), 1);
        body->addLayout(row);
    }

    body->addWidget(wrapped(U(INSTALL_LINE), "phoneNote", this));
    if (sync_on_)
        body->addWidget(wrapped(U(ACCOUNT_LINE_ON), "phoneNote", this));
    else
        body->addWidget(wrapped(U(ACCOUNT_LINE_OFF), "phoneWarn", this));

    QHBoxLayout* foot = footer();
    if (!sync_on_) {
        turn_on_ = new QPushButton(U(kTurnOnSync), this);
        turn_on_->setObjectName(QStringLiteral("panelPrimary"));
        turn_on_->setCursor(Qt::PointingHandCursor);
        turn_on_->setAutoDefault(false);
        turn_on_->setDefault(false);
        connect(turn_on_, &QPushButton::clicked, this, [this] { turn_on_sync(); });
        foot->addWidget(turn_on_);
    }
    foot->addStretch(1);
    done_ = new QPushButton(U(kDone), this);
    done_->setObjectName(QStringLiteral("panelGhost"));
    done_->setCursor(Qt::PointingHandCursor);
    done_->setAutoDefault(false);
    done_->setDefault(false);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    foot->addWidget(done_);

    add_card_qss(card_qss() + QLatin1Char('\n') + surfaces::panel_button_qss());
}

QString PhoneAppDialog::copy_link() {
    const QString full = L(PHONE_APP_URL);
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(full);
    if (copy_) {
        copy_->setText(U(kCopied));
        copied_timer_->start();
    }
    return full;
}

void PhoneAppDialog::turn_on_sync() {
    accept();
    if (!open_sync_settings(host_)) log::info("phone card: no main window to open the sync settings in");
}

PhoneAppDialog* open_phone_app(controls::UiPorts& ui, QWidget* parent) {
    auto* card = new PhoneAppDialog(parent);
    ui.run_dialog(*card);
    return card;
}

void run_phone_app(controls::UiPorts& ui, QWidget* window) {
    std::unique_ptr<PhoneAppDialog> done(open_phone_app(ui, window));
}

}  // namespace orvane::gui::phone_app
