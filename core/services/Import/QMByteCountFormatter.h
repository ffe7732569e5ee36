#pragma once
// Byte counts as text ("1.5 MB"), used when long values are shortened in
// object descriptions.

#include "qmcoreservices_export.h"
#include <QString>
#include <QVariant>

class QMCORESERVICES_TESTING_EXPORT QMByteCountFormatter {
public:
    // File and decimal count in units of 1000, memory and binary in 1024.
    enum CountStyle : qint32 { file = 0, memory = 1, decimal = 2, binary = 3 };

    qint32 countStyle() const { return m_countStyle; }
    void setCountStyle(qint32 style) { m_countStyle = style; }

    // "Zero KB", "1 byte", "512 bytes", then KB without decimals, MB with at
    // most one and larger units with at most two, in the current locale.
    static QString stringFromByteCount(qint64 byteCount, qint32 countStyle);
    // A number: its 64-bit value in countStyle(); anything else: null.
    QString stringForObjectValue(const QVariant& value) const;
    QString stringFromByteCount(qint64 byteCount) const { return stringForObjectValue(QVariant::fromValue(byteCount)); }

private:
    qint32 m_countStyle = file;
};
