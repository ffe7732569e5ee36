#pragma once
// The line of the entry version-conflict notice that says when, and on
// which device, the other version was last edited.

#include "qmxkit_export.h"
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

struct QMXKIT_TESTING_EXPORT QMEntryVersionConflictDescription {
    std::optional<QString> previousDeviceName;
    std::optional<QDateTime> previousEditDate;

    // Short date and short time in `locale` and `zone`; the device is named
    // only together with a date.
    QString text(const QLocale& locale = QLocale(), const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
};
