#pragma once
// The cell of a timeline section's header row: the section's title (a month
// and year, "Pinned" or "Recent") over a row with a bottom separator.

#include <QRectF>
#include <QString>

class QPainter;
class QPalette;

class QMXTimeLineGroupView {
public:
    static QString tableCellIdentifier() { return QStringLiteral("QMX-Group"); }
    static QString rowViewIdentifier() { return QStringLiteral("QMX-TL-GROUP-ROW"); }

    const QString& monthText() const { return m_monthText; }
    void setMonthText(const QString& text) { m_monthText = text; }

    void draw(QPainter& painter, const QRectF& bounds, const QPalette& palette) const;

private:
    QString m_monthText;
};
