#pragma once
// The assign-if-different writes of server records onto the shared-journal
// entities: nothing is written when both values are absent, or both are
// present and equal (texts as canonically equivalent, dates by instant), so
// an unchanged record leaves no pending change. An absent value clears.

#include <QDateTime>
#include <QString>

#include <optional>

template <class Object>
void writeTextIfDifferent(Object& object, QString (Object::*getter)(), void (Object::*setter)(const QString&),
    const std::optional<QString>& value)
{
    const QString stored = (object.*getter)();
    if (stored.isNull() == !value.has_value()
        && (!value
            || stored.normalized(QString::NormalizationForm_D) == value->normalized(QString::NormalizationForm_D)))
        return;
    (object.*setter)(value ? (value->isNull() ? QStringLiteral("") : *value) : QString());
}

template <class Object>
void writeDateIfDifferent(Object& object, QDateTime (Object::*getter)(), void (Object::*setter)(const QDateTime&),
    const std::optional<QDateTime>& value)
{
    const QDateTime stored = (object.*getter)();
    const bool incoming = value && value->isValid();
    if (stored.isValid() == incoming && (!incoming || stored.toMSecsSinceEpoch() == value->toMSecsSinceEpoch()))
        return;
    (object.*setter)(incoming ? *value : QDateTime());
}
