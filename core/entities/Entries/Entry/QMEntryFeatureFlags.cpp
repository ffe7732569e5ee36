// An entry's feature flags: reading and writing their stored text, the known mask, and unknown
// bits.
#include "core/entities/Entries/Entry/QMEntryFeatureFlags.h"

#include "core/entities/Entries/Entry/QMRichTextJSONScan.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Text/QMHexDigits.h"

#include <atomic>

namespace {

// A body can carry a highlight only where the key is written, plainly or
// with escapes; most bodies have neither and need no parse.
bool mayHoldHighlight(const QByteArray& richTextJSON)
{
    return richTextJSON.contains("highlightedColor") || richTextJSON.contains("\\u");
}

bool devTestFlagPreference()
{
    return QMPrefs::shared().dev_shouldUseDevTestFeatureFlag();
}

// Relaxed ordering is enough for this counter: the additions stay atomic, and no other data is
// published through it.
std::atomic<quint64> workedOut { 0 };

} // namespace

// Starts from the empty set and adds one bit per fact, so the order of the tests does not affect
// the result. Two photos, one of them a gif, and one audio give 0x1 | 0x2 | 0x8 = 0xb, stored as
// "b".
QMEntryFeatureFlags QMEntryFeatureFlags::forEntry(const QMEntryFeatureContent& entry)
{
    workedOut.fetch_add(1, std::memory_order_relaxed);
    QMEntryFeatureFlags flags;
    if (entry.photos.size() > 1)
        flags.insert(multiplePhotos);
    for (const QMEntryFeatureContent::Photo& photo : entry.photos) {
        // Exact and case-sensitive: the store keeps these type texts in lower case.
        if (photo.type == QLatin1String("gif") || photo.type == QLatin1String("png"))
            flags.insert(gifAndPng);
    }
    if (entry.hasLocation && entry.locationUserLabel.has_value())
        flags.insert(savedPlaces);
    if (entry.audioCount > 0)
        flags.insert(audio);
    if (entry.richTextJSON.has_value()) {
        // Set by the presence of a body, whatever it holds. The cheap byte search runs before the
        // scan, and a scan that returns no value counts as no highlight.
        flags.insert(requiresV3Editor);
        if (mayHoldHighlight(*entry.richTextJSON) && QMRichTextJSONHasHighlight(*entry.richTextJSON).value_or(false))
            flags.insert(highlighting);
    }
    if (entry.videoCount > 0)
        flags.insert(video);
    for (const QMEntryFeatureContent::Photo& photo : entry.photos) {
        if (photo.isSketch) {
            flags.insert(sketch);
            break;
        }
    }
    if (entry.pdfAttachmentCount > 0)
        flags.insert(pdfAttachment);
    if (entry.isPinned)
        flags.insert(pinning);
    // The condition tests whether the caller supplied a value, not what the value is: a supplied
    // false stays false and the preference is not read.
    if (entry.devTestFlag ? *entry.devTestFlag : devTestFlagPreference())
        flags.insert(dev_testFlag);
    if (entry.entryType.has_value())
        flags.insert(entryType);
    return flags;
}

std::optional<QMEntryFeatureFlags> QMEntryFeatureFlags::fromString(const QString& string)
{
    if (string.isEmpty())
        return none;
    qsizetype position = 0;
    bool negative = false;
    if (string.front() == QLatin1Char('+') || string.front() == QLatin1Char('-')) {
        negative = string.front() == QLatin1Char('-');
        position = 1;
    }
    if (position == string.size())
        return std::nullopt; // a sign alone
    RawValue value = 0;
    for (; position < string.size(); ++position) {
        const int digit = qm_hexDigitValue(string.at(position));
        if (digit < 0)
            return std::nullopt;
        // The limit is 0x0fffffffffffffff; a larger value would lose its top four bits in the
        // shift. Sixteen "f" digits pass and a seventeenth is refused, while leading zeros never
        // count against the limit.
        if (value > (~RawValue(0) >> 4))
            return std::nullopt; // would not fit 64 bits
        value = (value << 4) | RawValue(digit);
    }
    // Tested after all digits are read, so "-0" gives the empty set and "-1" gives nothing.
    if (negative && value != 0)
        return std::nullopt;
    return QMEntryFeatureFlags(value);
}

QString QMEntryFeatureFlags::stringValue() const
{
    if (m_rawValue == 0)
        return {};
    return QString::number(m_rawValue, 16);
}

QMEntryFeatureFlags::RawValue QMEntryFeatureFlags::knownMask()
{
    static const RawValue mask = knownMaskFor(devTestFlagPreference());
    return mask;
}

bool QMEntryFeatureFlags::hasUnknownFlags() const
{
    // With the preference off the mask is 0xBFF: 0x1001 leaves 0x1000 and is unknown, and so is
    // 0x400, while 0x801 leaves nothing.
    return (m_rawValue & ~knownMask()) != 0;
}

QString QMEntryFeatureFlags::featureFlagString(const QMEntryFeatureContent& entry)
{
    return forEntry(entry).stringValue();
}

quint64 QMEntryFeatureFlags::workedOutCount()
{
    return workedOut.load(std::memory_order_relaxed);
}

bool QMEntryFeatureFlags::hasUnknownFlags(const QString& string)
{
    const std::optional<QMEntryFeatureFlags> flags = fromString(string);
    return !flags.has_value() || flags->hasUnknownFlags();
}
