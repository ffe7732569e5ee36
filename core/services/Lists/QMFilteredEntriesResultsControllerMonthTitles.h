#pragma once
// The titles of month sections ("March 2024" in English): dates formatted
// through ICU with the locale's own pattern for a full month name and year,
// registered for sections (QMFetchedResultsSection) as the value
// transformer "QMLongMonthDateTransformer".

#include "qmcoreservices_export.h"
#include "core/model/Transformers/QMValueTransformer.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>

// Date to text through a formatter; one way only.
class QMCORESERVICES_EXPORT QMDateStringTransformer : public QMDataValueTransformer {
public:
    using DateFormatter = std::function<QString(const QDateTime& date)>;

    // Qt's default text for the date.
    QMDateStringTransformer();
    explicit QMDateStringTransformer(DateFormatter formatter);

    const DateFormatter& dateFormatter() const { return m_formatter; }

    // A date gives its text; no value gives none. Any other value is a
    // programming error: logged ("Value (%@) is not an NSDate instance"),
    // no value.
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant&) const override { return {}; }
    bool allowsReverseTransformation() const override { return false; }

private:
    DateFormatter m_formatter;
};

inline const QString QMLongMonthDateTransformerName = QStringLiteral("QMLongMonthDateTransformer");

// `date` as the locale's full month name and year (its best pattern for the
// skeleton "MMMM yyyy"), in `timeZone`. Empty for an invalid date.
QMCORESERVICES_EXPORT QString QMLongMonthTitle(
    const QDateTime& date, const QLocale& locale = QLocale(), const QTimeZone& timeZone = QTimeZone::systemTimeZone());

// Registers the month-title transformer once per process; any thread.
QMCORESERVICES_EXPORT void QMRegisterLongMonthDateTransformer();
