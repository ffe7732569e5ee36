#pragma once
// Reading the user's list attributes (journalOrder, sharedJournalOrder,
// authTypes, masterKeyStorageLocations) from their stored values, telling a
// missing list from one whose elements are not of the expected type. The
// stored forms vary: a list written in this process keeps its own type, one
// read back from the store is a QVariantList of JSON values.

#include "qmcoreentities_export.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class QMUserStoredListState {
    Missing,
    Present,
    WrongType,
};

struct QMUserStoredStringList {
    QMUserStoredListState state = QMUserStoredListState::Missing;
    QStringList values;
};

struct QMUserStoredIntegerList {
    QMUserStoredListState state = QMUserStoredListState::Missing;
    QList<qint64> values;
};

// A list of strings; every element must be a string.
QMCOREENTITIES_EXPORT QMUserStoredStringList QMUserReadStoredStringList(const QVariant& stored);
// A list of integers; every element must be an integer (a floating-point
// number with an integral value, as a JSON reader may give, counts).
QMCOREENTITIES_EXPORT QMUserStoredIntegerList QMUserReadStoredIntegerList(const QVariant& stored);
