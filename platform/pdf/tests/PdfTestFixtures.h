#pragma once
// PDF documents made by the tests themselves: pages of chosen sizes filled
// with a colour, and a copy that claims to be encrypted.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>

namespace pdftest {

// One page per size (in points), each filled edge to edge with `fill`.
inline QByteArray pdfWithPages(const QList<QSizeF>& pageSizes, const QColor& fill = Qt::red)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(pageSizes.value(0, QSizeF(200, 100)), QPageSize::Point));
        QPainter painter(&writer);
        for (qsizetype index = 0; index < pageSizes.size(); ++index) {
            if (index > 0) {
                writer.setPageSize(QPageSize(pageSizes[index], QPageSize::Point));
                writer.newPage();
            }
            painter.fillRect(QRectF(QPointF(0, 0), pageSizes[index]), fill);
        }
        painter.end();
    }
    return bytes;
}

// The document with a standard-security encryption dictionary whose
// password check fails for the empty password: a reader asks for one.
inline QByteArray encryptedCopy(const QByteArray& pdf)
{
    QByteArray bytes = pdf;
    const qsizetype trailer = bytes.lastIndexOf("trailer");
    const qsizetype open = trailer < 0 ? -1 : bytes.indexOf("<<", trailer);
    if (open < 0)
        return {};
    const QByteArray key(32, 'A');
    const QByteArray entry = "/Encrypt << /Filter /Standard /V 1 /R 2 /Length 40 /P -4 /O <" + key.toHex() + "> /U <"
        + QByteArray(32, 'B').toHex() + "> >> /ID [<" + QByteArray(16, 'C').toHex() + "> <"
        + QByteArray(16, 'C').toHex() + ">] ";
    bytes.insert(open + 2, entry);
    return bytes;
}

} // namespace pdftest
