#include "notes_text.h"

#include <QRegularExpression>
#include <QUrl>

namespace orvane::gui::notes_tab {

QString wiki_to_md_links(const QString& markdown) {
    static const QRegularExpression wiki(QStringLiteral(R"(\[\[([^\[\]\n\r]+)\]\])"));
    QString out;
    out.reserve(markdown.size() + 64);
    qsizetype last = 0;
    for (auto it = wiki.globalMatch(markdown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(markdown).mid(last, m.capturedStart() - last);
        const QString x = m.captured(1);
        // Unreserved characters stay as they are; "/" too.
        const QByteArray target = QUrl::toPercentEncoding(x, QByteArrayLiteral("/"));
        out += QLatin1Char('[') + x + QStringLiteral("](") + QLatin1String(kNoteScheme) + QLatin1Char(':') +
               QString::fromLatin1(target) + QLatin1Char(')');
        last = m.capturedEnd();
    }
    out += QStringView(markdown).mid(last);
    return out;
}

QString link_title(const QString& encoded_path) {
    return QUrl::fromPercentEncoding(encoded_path.toUtf8()).trimmed();
}

std::vector<std::string> split_tags(const QString& field) {
    std::vector<std::string> out;
    for (const QString& piece : field.split(QLatin1Char(','))) {
        const QString t = piece.trimmed();
        if (!t.isEmpty()) out.push_back(t.toStdString());
    }
    return out;
}

QString join_tags(const std::vector<std::string>& tags) {
    QStringList parts;
    for (const std::string& t : tags) parts << QString::fromStdString(t);
    return parts.join(QStringLiteral(", "));
}

QString export_file_name(const QString& display_title) {
    static const QRegularExpression other(QStringLiteral(R"([^\w\s-]+)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString name = QString(display_title).remove(other).trimmed();
    if (name.isEmpty()) name = QStringLiteral("note");
    return name + QStringLiteral(".md");
}

}  // namespace orvane::gui::notes_tab
