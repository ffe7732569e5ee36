#pragma once
// Packing the long texts of one large save on several threads before its rows
// are written, so that deflating them does not all fall on the saving thread.

#include "platform_objectstore_export.h"
#include <QByteArray>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

class PLATFORM_OBJECTSTORE_TESTING_EXPORT PackedTextsAhead {
public:
    // `cores`: how many threads may pack at once; 0 takes the machine's.
    explicit PackedTextsAhead(unsigned cores = 0);
    PackedTextsAhead(const PackedTextsAhead&) = delete;
    PackedTextsAhead& operator=(const PackedTextsAhead&) = delete;

    // Packs `texts` (values of compressed columns, which must stay alive and
    // unchanged while this is used) in parts, the calling thread taking its
    // share, and returns once all are packed. Texts too few or too short to
    // be worth spreading are left to be packed as their rows are written.
    // Returns how many parts the texts were cut into: 0 when none was packed
    // ahead.
    int pack(const std::vector<const QString*>& texts);

    // What packedText() answers for `text` (null bytes: it stays plain), when
    // this very text was packed ahead; none otherwise.
    std::optional<QByteArray> packedFor(const QString& text) const;

private:
    unsigned m_cores;
    std::unordered_map<const QChar*, size_t> m_slots;
    std::vector<qsizetype> m_sizes;
    std::vector<QByteArray> m_packed;
};

} // namespace platform
