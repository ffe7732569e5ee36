#pragma once
// Accumulates values into one hash, for classes whose hash must agree with
// their equality. The hash is keyed with a random per-process seed, so
// values differ from run to run: never store or send them. Order matters:
// the same values fed in another order give another hash.
//
// Not thread-safe: one thread feeds and finishes a hasher.

#include "qmcoremodel_export.h"
#include <QByteArray>
#include <QString>

#include <cstddef>

class QMCOREMODEL_EXPORT QMHasher {
public:
    QMHasher();

    void combineInt(qint64 value);
    // One byte, 1 or 0.
    void combineBool(bool value);
    // The value's bit pattern; 0.0 and -0.0 hash alike.
    void combineDouble(double value);
    // Strings that compare equal hash alike; where one string ends is part
    // of the hash ("ab","c" differs from "a","bc").
    void combineString(const QString& value);
    void combineData(const QByteArray& value);
    // Null feeds false; an object feeds true and then its own hash().
    template <typename T> void combineObject(const T* object)
    {
        if (!object) {
            combineBool(false);
            return;
        }
        combineBool(true);
        combineInt(static_cast<qint64>(object->hash()));
    }
    void combineObject(std::nullptr_t) { combineBool(false); }

    // The hash of everything fed so far. Feeding may go on afterwards.
    qint64 finish() const;

private:
    void feed(const void* bytes, size_t length);

    quint64 m_state;
};
