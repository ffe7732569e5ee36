#pragma once
// A date formatter of the current locale through ICU: a localised pattern
// made from a template of fields ("j:mm a", "E, MMM d, y"), or a date and
// time style. Formats in its time zone; without one the system's zone at
// the time of use.

#include "qmcoreservices_export.h"
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

class QMCORESERVICES_EXPORT QMLocalizedDateFormatter {
public:
    enum class Style { none, shortStyle, mediumStyle, longStyle, fullStyle };

    QMLocalizedDateFormatter();

    // The locale's best pattern for the template's fields (their order and
    // punctuation do not matter).
    void setLocalizedDateFormatFromTemplate(const QString& fieldTemplate);
    void setDateStyle(Style style)
    {
        m_dateStyle = style;
        m_pattern.clear();
    }
    void setTimeStyle(Style style)
    {
        m_timeStyle = style;
        m_pattern.clear();
    }
    // The pattern in use: the template's, or the styles'. Empty before either.
    QString dateFormat() const;

    const std::optional<QTimeZone>& timeZone() const { return m_timeZone; }
    // An invalid zone counts as none.
    void setTimeZone(const std::optional<QTimeZone>& zone);
    // The locale of every later call; the default locale unless set.
    void setLocale(const QLocale& locale) { m_locale = locale; }

    // Empty for an invalid date.
    QString stringFromDate(const QDateTime& date) const;

private:
    QLocale effectiveLocale() const { return m_locale.value_or(QLocale()); }

    QString m_template;
    QString m_pattern; // from the template; empty when the styles apply
    Style m_dateStyle = Style::none;
    Style m_timeStyle = Style::none;
    std::optional<QTimeZone> m_timeZone;
    std::optional<QLocale> m_locale;
    // Shared by copies; guarded by its own lock, so one formatter may be
    // used from several threads.
    struct Cache;
    std::shared_ptr<Cache> m_cache;
};
