#pragma once
// A step count with the distance walked: "10,000 steps / 7.9 km". Metric
// locales get kilometres, others miles, with at most one fraction digit.

#include "qmcoreservices_export.h"
#include <QLocale>
#include <QString>
#include <QVariant>

class QMCORESERVICES_TESTING_EXPORT QMStepCountFormatter {
public:
    // 1: the whole text in upper case (current locale); anything else: as is.
    qint32 capitalizationType() const { return m_capitalizationType; }
    void setCapitalizationType(qint32 type) { m_capitalizationType = type; }

    // A number (its integer value is the count): "%ld steps" (localised)
    // and the distance joined as "%@ / %@"; anything else: its text.
    QString stringForObjectValue(const QVariant& value) const;
    // 0.79248 metres per step.
    static QString distanceStringFromStepCount(qint64 stepCount);
    // Kilometres (metres / 1000) in a metric locale, else miles
    // (metres / 1609.34), through the shared length formatter.
    static QString formattedDistanceForMeters(double meters);
    // The same in `locale` (tests choose one).
    static QString formattedDistanceForMeters(double meters, const QLocale& locale);

private:
    qint32 m_capitalizationType = 0;
};
