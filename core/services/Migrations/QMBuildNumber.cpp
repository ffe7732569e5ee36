// Build numbers compared as whole decimal integers.
#include "core/services/Migrations/QMBuildNumber.h"

// Scans the characters before converting, because toLongLong alone would accept surrounding
// whitespace: "-12" gives -12, but " 12" gives nothing.
std::optional<qint64> QMParseBuildNumber(const QString& text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // After the scan, only a value too large for 64 bits fails here.
    if (!ok)
        return std::nullopt;
    return value;
}
