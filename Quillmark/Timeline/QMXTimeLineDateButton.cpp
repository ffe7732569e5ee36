// The timeline's date button: the day texts it shows and its screen reader label and hint.
#include "Quillmark/Timeline/QMXTimeLineDateButton.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLabel>

QMXTimeLineDateButton::QMXTimeLineDateButton(QWidget* parent)
    : QMXFlatButton(parent)
{
    refreshAccessibility();
}

void QMXTimeLineDateButton::setDayOfMonthTextField(QLabel* field)
{
    m_dayOfMonth = field;
    refreshAccessibility();
}

void QMXTimeLineDateButton::setDayOfWeekTextField(QLabel* field)
{
    m_dayOfWeek = field;
    refreshAccessibility();
}

void QMXTimeLineDateButton::setDayTexts(const QString& dayOfMonth, const QString& dayOfWeek)
{
    if (m_dayOfMonth)
        m_dayOfMonth->setText(dayOfMonth);
    if (m_dayOfWeek)
        m_dayOfWeek->setText(dayOfWeek);
    refreshAccessibility();
}

QString QMXTimeLineDateButton::accessibilityLabel(const QString& dayOfMonth, const QString& dayOfWeek)
{
    return dayOfMonth + QLatin1Char(' ') + dayOfWeek;
}

QString QMXTimeLineDateButton::accessibilityLabel() const
{
    return accessibilityLabel(
        m_dayOfMonth ? m_dayOfMonth->text() : QString(), m_dayOfWeek ? m_dayOfWeek->text() : QString());
}

QString QMXTimeLineDateButton::accessibilityHelp() const
{
    return QMMainLocalizedString(QStringLiteral("Click to select all entries on this day"),
        QStringLiteral("Accessibility description of a button"));
}

void QMXTimeLineDateButton::refreshAccessibility()
{
    setAccessibleName(accessibilityLabel());
    setAccessibleDescription(accessibilityHelp());
}
