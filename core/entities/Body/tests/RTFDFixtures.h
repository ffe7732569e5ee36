#pragma once
// Small RTFD documents for tests: the flat form built from named files, and
// the text of a package with attachments.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>

namespace rtfdfixtures {

using NamedFile = QPair<QByteArray, QByteArray>;

inline QByteArray word(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

inline QByteArray flatRTFD(const QList<NamedFile>& files)
{
    QByteArray flat = QByteArrayLiteral("rtfd") + word(0) + word(quint32(files.size()));
    for (const NamedFile& file : files)
        flat += word(quint32(file.first.size())) + file.first;
    for (const NamedFile& file : files)
        flat += word(quint32(file.second.size())) + file.second;
    return flat;
}

// The way a package's text names an attachment.
inline QByteArray attachmentGroup(const QByteArray& fileName)
{
    return "{{\\NeXTGraphic " + fileName
        + " \\width1200 \\height800 \\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\xac}";
}

inline QByteArray packageText(const QByteArray& before, const QList<QByteArray>& attachments, const QByteArray& after)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2709\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
                     "{\\colortbl;\\red255\\green255\\blue255;}"
                     "\n\\pard\\tx560\\pardirnatural\\partightenfactor0\n\n\\f0\\fs24 \\cf0 ";
    rtf += before;
    for (const QByteArray& name : attachments)
        rtf += attachmentGroup(name);
    rtf += after + "}";
    return rtf;
}

} // namespace rtfdfixtures
