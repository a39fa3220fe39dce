#include "gui/preferences/get_extension/extension_block.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "agent/browser_discovery.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/toolkit/surfaces/plain_text.h"

namespace orvane::gui::get_extension {

namespace {

QLabel* muted(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}

}  // namespace

ExtensionBlock make_extension_block(ConfigManager* config, std::function<void()> open_picker, QWidget* parent) {
    ExtensionBlock b;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("extensionGetBlock"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* header = new QLabel(QString::fromLatin1(BLOCK_HEADER), w);
    header->setTextFormat(Qt::PlainText);
    header->setWordWrap(true);
    theme::palettes::set_stylesheet(header, QStringLiteral("font-weight: 700;"));
    col->addWidget(header);
    col->addWidget(muted(QString::fromUtf8(agent::browser_discovery::WHAT_IT_DOES), w));
    auto* line = muted(QString::fromUtf8(agent::browser_discovery::NO_STORE_PAGE_LINE), w);
    line->setObjectName(QStringLiteral("extensionNoStoreLine"));
    col->addWidget(line);
    auto* btn = new QPushButton(QString::fromLatin1(GET_BUTTON), w);
    btn->setObjectName(QStringLiteral("getExtensionButton"));
    btn->setProperty("secondary", true);
    btn->setCursor(Qt::PointingHandCursor);
    btn->setToolTip(surfaces::plain_tip(in_system_words(QString::fromLatin1(GET_BUTTON_TIP))));
    QObject::connect(btn, &QPushButton::clicked, w, [open = std::move(open_picker)] {
        if (open) open();
    });
    col->addWidget(btn, 0, Qt::AlignLeft);

    b.widget = w;
    b.button = btn;
    b.no_store_line = line;
    b.refresh = [config, button = b.button, no_store = b.no_store_line] {
        if (!button || !no_store) return;
        const bool ready = agent::browser_discovery::store_ready(config);
        button->setVisible(ready);
        no_store->setVisible(!ready);
    };
    b.refresh();
    return b;
}

}  // namespace orvane::gui::get_extension
