// Report file sizes in decimal units, from "Zero KB" and "1 byte" to gigabytes, always with a full
// stop.
#include "core/services/Diagnostics/QMDiagnosticFileSize.h"

#include <cmath>

namespace {

QString trimmed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString QMDiagnosticFileSizeString(qint64 byteCount)
{
    if (byteCount == 0)
        return QStringLiteral("Zero KB");
    const double magnitude = std::fabs(double(byteCount));
    if (magnitude == 1)
        return QStringLiteral("%1 byte").arg(byteCount);
    if (magnitude < 1000)
        return QStringLiteral("%1 bytes").arg(byteCount);
    struct Unit {
        const char* name;
        double size;
        int decimals;
    };
    static const Unit units[] = {
        { "KB", 1e3, 0 },
        { "MB", 1e6, 1 },
        { "GB", 1e9, 2 },
        { "TB", 1e12, 2 },
        { "PB", 1e15, 2 },
    };
    const Unit* unit = &units[0];
    for (const Unit& candidate : units) {
        // Rounding may carry a value into the next unit ("999.96 MB" -> "1 GB").
        const double rounded = std::round(magnitude / candidate.size * std::pow(10, candidate.decimals))
            / std::pow(10, candidate.decimals);
        if (rounded < 1)
            break;
        unit = &candidate;
        if (rounded < 1000)
            break;
    }
    return trimmed(double(byteCount) / unit->size, unit->decimals) + QLatin1Char(' ') + QLatin1String(unit->name);
}
