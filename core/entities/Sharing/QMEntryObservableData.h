#pragma once
// What observers of one entry watch: the keys behind hasPhotos and
// observableData, and the current values of the latter. Call on the queue
// of the entry's context. QMEntry's members of the same names forward here.

#include "qmcoreentities_export.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

class QMEntry;

class QMCOREENTITIES_EXPORT QMEntryObservableData {
public:
    QMEntryObservableData() = delete;

    static QSet<QString> keyPathsForValuesAffectingHasPhotos();

    // The 20 keys that make up observableData.
    static QSet<QString> keyPathsForValuesAffectingObservableData();

    // The current values of those keys (absent values as null), so that one
    // observation reports a change to any of them.
    static QVariantMap observableData(QMEntry& entry);
};
