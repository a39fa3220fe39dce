// Hostile outside text and a look over a widget tree for where it went
// wrong.  Each hostile text ends in a marker of its own ("ZQ1".."ZQ8"), so a
// widget that shows a marker must show the whole text exactly as it was
// written: a tag read as markup, "&amp;" turned into "&" (or "&" into
// "&amp;"), a "%1" filled in later or an "&" eaten as a keyboard mnemonic
// all leave the marker with different words before it.  A display that cuts
// a long text short leaves the marker out and is not judged.
//
// The image tag names a real picture in a folder of the run's own; the
// caller checks afterwards that nothing read it (`Probe::untouched`).
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QString>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolTip>
#include <QUrl>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

namespace orvane::test::outside {

struct Hostile {
    const char* name;
    QString text;
    QString marker;
};

// The picture the image tag points at, in `folder`.
inline QString probe_picture(const QString& folder) { return QDir(folder).filePath(QStringLiteral("probe.png")); }

// The texts, the image pointing into `folder`.
inline std::vector<Hostile> hostile_texts(const QString& folder) {
    const QString img = QStringLiteral("<img src=\"%1\"> picture ZQ1")
                            .arg(QUrl::fromLocalFile(probe_picture(folder)).toString());
    return {
        {"image tag", img, QStringLiteral("ZQ1")},
        {"bold tag", QStringLiteral("<b>bold</b> words ZQ2"), QStringLiteral("ZQ2")},
        {"entity", QStringLiteral("Tom &amp; Jerry ZQ3"), QStringLiteral("ZQ3")},
        {"ampersand", QStringLiteral("Q&A prep ZQ4"), QStringLiteral("ZQ4")},
        {"place markers", QStringLiteral("%1 %2 %5 ZQ5"), QStringLiteral("ZQ5")},
        {"long", QString(10000 - 4, QLatin1Char('w')) + QStringLiteral(" ZQ6"), QStringLiteral("ZQ6")},
        {"right to left", QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 ZQ7"),
         QStringLiteral("ZQ7")},
        {"emoji", QStringLiteral("Ship it \U0001F680\U0001F469\u200D\U0001F4BB ZQ8"), QStringLiteral("ZQ8")},
    };
}

// What a label or tooltip in automatic format shows, as plain text.
inline QString shown_auto(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// What a rich text holds as pictures (the names of its image objects).
inline QStringList pictures_in(const QString& html) {
    QStringList out;
    QTextDocument doc;
    doc.setHtml(html);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) out << it.fragment().charFormat().toImageFormat().name();
    return out;
}

// What a button, tab or menu entry shows: "&&" as "&", a lone "&" gone.
inline QString shown_mnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

struct Seen {
    QString where;  // class and object name
    QString what;   // "text", "tooltip", "menu entry"
    QString raw;
    QString shown;
    bool rich = false;
    bool mnemonic = false;  // a keyboard mnemonic is made from the raw text
};

class Probe {
public:
    explicit Probe(const QString& folder) : folder_(folder), texts_(hostile_texts(folder)) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(probe_picture(folder));
        // Reading a file moves its access time forward only when it is not
        // already newer than the last change: put it well before.
        QFile f(probe_picture(folder));
        if (f.open(QIODevice::ReadWrite)) {
            f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileAccessTime);
            f.close();
        }
        first_read_ = QFileInfo(probe_picture(folder)).lastRead();
    }

    const std::vector<Hostile>& texts() const { return texts_; }
    const Hostile& text(const char* name) const {
        for (const Hostile& h : texts_)
            if (std::string(h.name) == name) return h;
        return texts_.front();
    }

    // Whether nothing has read the picture since the probe was made.  On a
    // file system that keeps no access times the answer is always yes; the
    // second value says whether the access time can be trusted.
    std::pair<bool, bool> untouched() const {
        const QDateTime now = QFileInfo(probe_picture(folder_)).lastRead();
        // A control: a file of the run's own, read here, must move.
        const QString control = QDir(folder_).filePath(QStringLiteral("control.txt"));
        {
            QFile c(control);
            if (c.open(QIODevice::WriteOnly)) c.write("x");
        }
        QFile c(control);
        if (c.open(QIODevice::ReadWrite)) {
            c.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileAccessTime);
            c.close();
        }
        const QDateTime before = QFileInfo(control).lastRead();
        if (c.open(QIODevice::ReadOnly)) {
            (void)c.readAll();
            c.close();
        }
        const bool trusted = QFileInfo(control).lastRead() > before;
        return {now == first_read_, trusted};
    }

    // Every text, tooltip and menu entry under `root` (itself included).
    static std::vector<Seen> seen_under(QWidget* root) {
        std::vector<Seen> out;
        if (!root) return out;
        QList<QWidget*> all = root->findChildren<QWidget*>();
        all.prepend(root);
        for (QWidget* w : all) collect(w, out);
        return out;
    }

    // The faults among what a tree shows; `seen_markers` gathers the
    // markers found, so a run can tell which texts reached the screen.
    std::vector<std::string> faults(const std::vector<Seen>& seen, std::set<QString>* seen_markers = nullptr) const {
        std::vector<std::string> out;
        for (const Seen& s : seen) {
            for (const Hostile& h : texts_) {
                if (!s.shown.contains(h.marker, Qt::CaseInsensitive) && !s.raw.contains(h.marker, Qt::CaseInsensitive))
                    continue;
                if (seen_markers) seen_markers->insert(h.marker);
                const QString at = s.where + QStringLiteral(" (") + s.what + QStringLiteral(", ") +
                                   QString::fromLatin1(h.name) + QStringLiteral("): ");
                if (!s.shown.contains(h.text, Qt::CaseInsensitive))
                    out.push_back((at + QStringLiteral("shows \"") + s.shown.right(120) + QStringLiteral("\"")).toStdString());
                if (s.mnemonic) out.push_back((at + QStringLiteral("makes a keyboard mnemonic")).toStdString());
                if (s.rich) {
                    const QStringList pics = pictures_in(s.raw);
                    for (const QString& p : pics)
                        if (p.contains(QStringLiteral("probe.png")))
                            out.push_back((at + QStringLiteral("holds the picture as an image")).toStdString());
                }
            }
        }
        return out;
    }

    std::vector<std::string> faults_under(QWidget* root, std::set<QString>* seen_markers = nullptr) const {
        return faults(seen_under(root), seen_markers);
    }

    // Shows every tooltip under `root` that holds a marker, as a person's
    // pointer would, so a picture in one would be loaded now.
    void show_tooltips(QWidget* root) const {
        for (const Seen& s : seen_under(root)) {
            if (s.what != QLatin1String("tooltip")) continue;
            bool marked = false;
            for (const Hostile& h : texts_) marked = marked || s.raw.contains(h.marker, Qt::CaseInsensitive);
            if (!marked) continue;
            QToolTip::showText(root->mapToGlobal(QPoint(4, 4)), s.raw, root);
            QApplication::processEvents();
        }
        QToolTip::hideText();
    }

private:
    static QString where_of(const QObject* o) {
        QString name = QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty()) name += QLatin1Char('#') + o->objectName();
        return name;
    }

    static void tip(const QWidget* w, std::vector<Seen>& out) {
        const QString t = w->toolTip();
        if (t.isEmpty()) return;
        out.push_back({where_of(w), QStringLiteral("tooltip"), t, shown_auto(t), Qt::mightBeRichText(t), false});
    }

    static void collect(QWidget* w, std::vector<Seen>& out) {
        tip(w, out);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const QString t = l->text();
            const bool rich = l->textFormat() == Qt::RichText ||
                              (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(t));
            const bool buddy = l->buddy() != nullptr;
            QString shown = t;
            if (rich) {
                QTextDocument doc;
                doc.setHtml(t);
                shown = doc.toPlainText();
            } else if (buddy) {
                shown = shown_mnemonic(t);
            }
            out.push_back({where_of(w), QStringLiteral("text"), t, shown, rich,
                           buddy && !QKeySequence::mnemonic(t).isEmpty()});
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QString t = b->text();
            out.push_back({where_of(w), QStringLiteral("text"), t, shown_mnemonic(t), false,
                           !QKeySequence::mnemonic(t).isEmpty()});
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            const QString t = g->title();
            out.push_back({where_of(w), QStringLiteral("title"), t, shown_mnemonic(t), false,
                           !QKeySequence::mnemonic(t).isEmpty()});
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                const QString t = bar->tabText(i);
                out.push_back({where_of(w), QStringLiteral("tab"), t, shown_mnemonic(t), false,
                               !QKeySequence::mnemonic(t).isEmpty()});
                const QString tt = bar->tabToolTip(i);
                if (!tt.isEmpty())
                    out.push_back({where_of(w), QStringLiteral("tooltip"), tt, shown_auto(tt), Qt::mightBeRichText(tt), false});
            }
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            // Item views draw their rows as plain text; their tooltips are
            // read as rich text like any other.
            const QAbstractItemModel* m = view->model();
            for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
                for (int c = 0; c < m->columnCount(view->rootIndex()); ++c) {
                    const QModelIndex i = m->index(r, c, view->rootIndex());
                    const QString t = m->data(i, Qt::DisplayRole).toString();
                    if (!t.isEmpty()) out.push_back({where_of(w), QStringLiteral("row"), t, t, false, false});
                    const QString tt = m->data(i, Qt::ToolTipRole).toString();
                    if (!tt.isEmpty())
                        out.push_back({where_of(w), QStringLiteral("tooltip"), tt, shown_auto(tt), Qt::mightBeRichText(tt), false});
                }
        }
        for (QAction* a : w->actions()) {
            const QString t = a->text();
            out.push_back({where_of(w), QStringLiteral("menu entry"), t, shown_mnemonic(t).section(QLatin1Char('\t'), 0, 0),
                           false, !QKeySequence::mnemonic(t).isEmpty()});
            const QString tt = a->toolTip();
            if (!tt.isEmpty() && tt != shown_mnemonic(t))
                out.push_back({where_of(w), QStringLiteral("tooltip"), tt, shown_auto(tt), Qt::mightBeRichText(tt), false});
        }
    }

    QString folder_;
    std::vector<Hostile> texts_;
    QDateTime first_read_;
};

}  // namespace orvane::test::outside
