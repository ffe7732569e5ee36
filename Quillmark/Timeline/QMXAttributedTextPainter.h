#pragma once
// Draws attributed text (fonts, colours and background colours of its runs)
// into a rectangle with a painter: wrapped at word boundaries, at most a
// number of lines, the last one cut with "…" when text is left over. Line
// breaks and attachments become line separators and spaces. Used by list
// cells, which paint instead of holding text widgets.

#include "platform/text/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

struct QMXAttributedTextStyle {
    QFont font; // where a run names no font
    QColor color; // where a run names no colour
    QColor overrideColor; // when valid, every run is drawn in it
    QColor ground; // when valid, a run's own colour (a journal's) is made to read on it
    int maximumLines = 1;
    double minimumLineHeight = 0;
};

// The height the text takes in `width`.
double QMXAttributedTextHeight(
    const platform::AttributedString& text, double width, const QMXAttributedTextStyle& style);
void QMXDrawAttributedText(
    QPainter& painter, const platform::AttributedString& text, const QRectF& rect, const QMXAttributedTextStyle& style);
