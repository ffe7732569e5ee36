#pragma once
// The physical activities the entry's metadata panel offers, and their
// display names.

#include "qmcoreentities_export.h"
#include <QString>
#include <QStringList>

class QMCOREENTITIES_EXPORT QMActivityConstants {
public:
    QMActivityConstants() = delete;

    // "Stationary", "Walking", "Running", "Biking", "Eating", "Automotive",
    // "Flying", "Train", in that order. Any thread.
    static const QStringList& activityStates();
    // The localised name of an activity (exact match); any other name, a
    // null one included, gives the name of "Stationary".
    static QString localizedActivityNameForActivity(const QString& name);
};
