#pragma once
// Attribute keys of the editor's attributed text.

#include <QString>

class QMTextAttributes {
public:
    // Marks embedded objects (one character each).
    static const QString& atomicUnit();
};
