#pragma once
// The set of features an entry's content depends on, stored with the entry
// (its featureFlagsString) and sent with it to the sync service. A build
// that finds bits it does not know in an entry's stored text treats the
// entry as read-only.
//
// Text form: the raw value in lower-case hexadecimal, no prefix, no leading
// zeros; the empty set is the empty text (never "0").
//
// Thread-safe: a plain value; the process-wide known mask is computed once,
// under one-time initialisation, at the first unknown-bit test.

#include "qmcoreentities_export.h"
#include "core/entities/Entries/Entry/QMEntryFeatureContent.h"

#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <optional>

class QMCOREENTITIES_EXPORT QMEntryFeatureFlags {
public:
    using RawValue = quint64;

    static const QMEntryFeatureFlags none;
    static const QMEntryFeatureFlags multiplePhotos; // 0x1
    static const QMEntryFeatureFlags gifAndPng; // 0x2
    static const QMEntryFeatureFlags savedPlaces; // 0x4
    static const QMEntryFeatureFlags audio; // 0x8
    static const QMEntryFeatureFlags requiresV3Editor; // 0x10
    static const QMEntryFeatureFlags video; // 0x20
    static const QMEntryFeatureFlags sketch; // 0x40
    static const QMEntryFeatureFlags pdfAttachment; // 0x80
    static const QMEntryFeatureFlags highlighting; // 0x100
    static const QMEntryFeatureFlags pinning; // 0x200
    static const QMEntryFeatureFlags dev_testFlag; // 0x400
    static const QMEntryFeatureFlags entryType; // 0x800

    constexpr QMEntryFeatureFlags() = default;
    constexpr explicit QMEntryFeatureFlags(RawValue rawValue)
        : m_rawValue(rawValue)
    {
    }
    constexpr QMEntryFeatureFlags(std::initializer_list<QMEntryFeatureFlags> members)
    {
        for (const QMEntryFeatureFlags& member : members)
            m_rawValue |= member.m_rawValue;
    }

    // The flags of an entry with this content. Reads the developer
    // preference dev_shouldUseDevTestFeatureFlag afresh on every call unless
    // the content carries it.
    static QMEntryFeatureFlags forEntry(const QMEntryFeatureContent& entry);

    // The set a stored text stands for: the empty text is the empty set;
    // otherwise an unsigned 64-bit hexadecimal number (either letter case,
    // an optional leading sign, no "0x"). Nothing for any other character,
    // a negative value other than zero, or a value beyond 64 bits.
    static std::optional<QMEntryFeatureFlags> fromString(const QString& string);

    constexpr RawValue rawValue() const { return m_rawValue; }
    QString stringValue() const;

    // True when the set has a bit outside knownMask().
    bool hasUnknownFlags() const;

    // The bits this build understands: every member but dev_testFlag, plus
    // dev_testFlag when the developer preference was on at the first call in
    // this process. Fixed for the rest of the process.
    static RawValue knownMask();
    // The mask for a given state of the developer preference.
    static constexpr RawValue knownMaskFor(bool devTestFlagEnabled) { return devTestFlagEnabled ? 0xFFF : 0xBFF; }

    // Operations the entry entity calls: the stored text for an entry, and
    // whether a stored text holds unknown bits (true when it does not parse).
    static QString featureFlagString(const QMEntryFeatureContent& entry);
    static bool hasUnknownFlags(const QString& string);

    // How many sets forEntry has worked out in this process: what a save or
    // an import works out is counted by its tests.
    static quint64 workedOutCount();

    // Set algebra, bitwise on the raw value.
    constexpr bool isEmpty() const { return m_rawValue == 0; }
    constexpr bool contains(QMEntryFeatureFlags member) const
    {
        return (m_rawValue & member.m_rawValue) == member.m_rawValue;
    }
    constexpr bool isSubset(QMEntryFeatureFlags other) const { return (m_rawValue & ~other.m_rawValue) == 0; }
    constexpr bool isSuperset(QMEntryFeatureFlags other) const { return other.isSubset(*this); }
    constexpr bool isDisjoint(QMEntryFeatureFlags other) const { return (m_rawValue & other.m_rawValue) == 0; }
    constexpr QMEntryFeatureFlags unionWith(QMEntryFeatureFlags other) const
    {
        return QMEntryFeatureFlags(m_rawValue | other.m_rawValue);
    }
    constexpr QMEntryFeatureFlags intersection(QMEntryFeatureFlags other) const
    {
        return QMEntryFeatureFlags(m_rawValue & other.m_rawValue);
    }
    constexpr QMEntryFeatureFlags symmetricDifference(QMEntryFeatureFlags other) const
    {
        return QMEntryFeatureFlags(m_rawValue ^ other.m_rawValue);
    }
    constexpr QMEntryFeatureFlags subtracting(QMEntryFeatureFlags other) const
    {
        return QMEntryFeatureFlags(m_rawValue & ~other.m_rawValue);
    }
    constexpr void insert(QMEntryFeatureFlags member) { m_rawValue |= member.m_rawValue; }
    constexpr void remove(QMEntryFeatureFlags member) { m_rawValue &= ~member.m_rawValue; }

    friend constexpr QMEntryFeatureFlags operator|(QMEntryFeatureFlags a, QMEntryFeatureFlags b)
    {
        return a.unionWith(b);
    }
    friend constexpr QMEntryFeatureFlags operator&(QMEntryFeatureFlags a, QMEntryFeatureFlags b)
    {
        return a.intersection(b);
    }
    friend constexpr QMEntryFeatureFlags operator^(QMEntryFeatureFlags a, QMEntryFeatureFlags b)
    {
        return a.symmetricDifference(b);
    }
    friend constexpr QMEntryFeatureFlags operator-(QMEntryFeatureFlags a, QMEntryFeatureFlags b)
    {
        return a.subtracting(b);
    }
    friend constexpr bool operator==(QMEntryFeatureFlags a, QMEntryFeatureFlags b) = default;

private:
    RawValue m_rawValue = 0;
};

inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::none(RawValue(0));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::multiplePhotos(RawValue(0x1));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::gifAndPng(RawValue(0x2));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::savedPlaces(RawValue(0x4));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::audio(RawValue(0x8));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::requiresV3Editor(RawValue(0x10));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::video(RawValue(0x20));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::sketch(RawValue(0x40));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::pdfAttachment(RawValue(0x80));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::highlighting(RawValue(0x100));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::pinning(RawValue(0x200));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::dev_testFlag(RawValue(0x400));
inline constexpr QMEntryFeatureFlags QMEntryFeatureFlags::entryType(RawValue(0x800));
