// The editor's size-dependent layout values, scaled from the 18-point reference size and rounded to
// whole points.
#include "core/entities/Editor/Styles/QMTextStylistMetrics.h"

#include "core/foundation/Support/Threadsafe.h"

#include <QHash>

#include <cmath>

namespace {

// Nearest whole point, halves away from zero (N(2.5) = 3, N(-0.875) = -1).
double metricsRounded(double value)
{
    return std::round(value);
}

Threadsafe<QHash<double, QMTextStylistMetrics>>& metricsCache()
{
    static Threadsafe<QHash<double, QMTextStylistMetrics>> cache { {} };
    return cache;
}

} // namespace

QMTextStylistMetrics computeTextStylistMetrics(double fontSize)
{
    const double v = fontSize / QMTextStylistReferenceFontSize;
    QMTextStylistMetrics m;
    m.indentPointsPerLevel = metricsRounded(22 * v);
    m.indentBaseOffset = 0.4 * fontSize;
    m.checkboxWidth = metricsRounded(22 * v);
    m.checkboxHeight = metricsRounded(22 * v);
    m.bulletOffsetFromText = metricsRounded(-14 * v);
    m.numberListOffsetFromText = metricsRounded(-16 * v);
    m.quoteOffsetFromText = metricsRounded(-12 * v);
    m.quoteBlockWidth = metricsRounded(5 * v);
    m.codeBlockPadding = QSizeF(12, 8);
    m.headerSixPadding = QSizeF(metricsRounded(14 * v), metricsRounded(2 * v));
    m.headerSixTextIndent = metricsRounded(14 * v) - 7;
    m.header6AdditionalParagraphSpacing = metricsRounded(2 * v) + 4.2 * v;
    m.header6FirstLinePDFVerticalOffset = 0;
    m.headerSixOffset = metricsRounded(-1.75 * v);
    m.codeBlockButtonVerticalPadding = 10;
    m.headerParagraphSpacing = metricsRounded(8 * v);
    m.headerParagraphSpacingBefore = metricsRounded(24 * v);
    return m;
}

QMTextStylistMetrics layoutMetricsForFontSize(double fontSize)
{
    auto& cache = metricsCache();
    const auto cached = cache.access([fontSize](QHash<double, QMTextStylistMetrics>& table) {
        const auto found = table.constFind(fontSize);
        return found == table.constEnd() ? std::optional<QMTextStylistMetrics>() : std::optional(*found);
    });
    if (cached)
        return *cached;
    // Computed outside the lock; another thread may store the same value
    // meanwhile, which this one then replaces with an equal one.
    const QMTextStylistMetrics computed = computeTextStylistMetrics(fontSize);
    cache.access([&](QHash<double, QMTextStylistMetrics>& table) { table.insert(fontSize, computed); });
    return computed;
}
