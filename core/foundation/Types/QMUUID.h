#pragma once
// Record identifiers: a UUID written as 32 upper-case hexadecimal digits
// without dashes. On input the standard 8-4-4-4-12 grouping with dashes is
// accepted too, in either case.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

class QMCOREFOUNDATION_EXPORT QMUUID {
public:
    // A new random UUID.
    QMUUID();
    explicit QMUUID(const QUuid& uuid);
    // The UUID `string` names (32 digits, or the dashed form); none when it
    // names none.
    static std::optional<QMUUID> initWithUUIDString(const QString& string);
    static QMUUID initWithUUIDBytes(const std::array<unsigned char, 16>& bytes);

    // 32 upper-case hexadecimal digits.
    QString UUIDString() const;
    // The wrapped UUID's own description (the dashed standard form).
    QString description() const;
    void getUUIDBytes(std::array<unsigned char, 16>& bytes) const;
    const QUuid& uuid() const { return m_uuid; }

    friend bool operator==(const QMUUID& a, const QMUUID& b) { return a.m_uuid == b.m_uuid; }

private:
    QUuid m_uuid;
};

// A new random UUID as 32 upper-case hexadecimal digits.
QMCOREFOUNDATION_EXPORT QString QMUUIDString();
// A new random UUID in its 36-character hyphenated form, upper case.
QMCOREFOUNDATION_EXPORT QString QMHyphenatedUUIDString();
// Whether the whole of `string` is 32 hexadecimal digits, optionally grouped
// 8-4-4-4-12 by any of the four dashes, in either case.
QMCOREFOUNDATION_EXPORT bool qm_isUUIDString(const QString& string);
// `string` without dashes, in upper case.
QMCOREFOUNDATION_EXPORT QString qm_canonicalUUIDString(const QString& string);
