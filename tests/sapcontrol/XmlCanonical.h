#pragma once
// Canonical text of an XML document for comparisons: one line per element
// with its namespace URI, its attributes sorted (namespace declarations and
// prefixes left out) and its text; whitespace between elements is ignored.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

inline QString CanonicalXml(const QByteArray &pXml)
{
    QXmlStreamReader reader(pXml);
    QStringList lines;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            QStringList attributes;
            for (const QXmlStreamAttribute &a : reader.attributes())
                attributes.append(QStringLiteral("{%1}%2=\"%3\"")
                                      .arg(a.namespaceUri().toString(), a.name().toString(), a.value().toString()));
            attributes.sort();
            lines.append(QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("{%1}%2 %3")
                                                                    .arg(reader.namespaceUri().toString(),
                                                                         reader.name().toString(),
                                                                         attributes.join(QLatin1Char(' '))));
            ++depth;
        } else if (reader.isEndElement()) {
            --depth;
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            lines.append(QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("text: ") + reader.text().toString());
        }
    }
    if (reader.hasError())
        lines.append(QStringLiteral("XML ERROR: ") + reader.errorString());
    return lines.join(QLatin1Char('\n'));
}
