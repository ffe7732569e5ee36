// Packing a save's long texts in parts on the global queue and the saving thread.
#include "platform/objectstore/value/PackedTextsAhead.h"

#include "platform/dispatch/ConcurrentParts.h"
#include "platform/objectstore/value/PackedText.h"

#include <algorithm>
#include <thread>

namespace platform {

namespace {

// Below these a save's texts deflate faster than they are handed over.
constexpr size_t kFewestTextsInAPart = 16;
constexpr qsizetype kShortestTotal = 64 * 1024;
// Parts per thread: small parts keep every thread busy to the end, so the
// saving thread waits at most for the few parts still being packed (with a
// part per thread it waited for the slowest, one started late on a busy
// machine above all).
constexpr size_t kPartsPerCore = 4;

} // namespace

PackedTextsAhead::PackedTextsAhead(unsigned cores)
    : m_cores(cores ? cores : std::max(1u, std::thread::hardware_concurrency()))
{
}

int PackedTextsAhead::pack(const std::vector<const QString*>& texts)
{
    m_slots.clear();
    m_sizes.clear();
    m_packed.clear();
    qsizetype total = 0;
    for (const QString* text : texts)
        total += text->size();
    const size_t wantedParts = size_t(m_cores) * kPartsPerCore;
    const size_t partSize = std::max(kFewestTextsInAPart, (texts.size() + wantedParts - 1) / wantedParts);
    if (m_cores < 2 || total < kShortestTotal || texts.size() <= partSize)
        return 0;
    // Texts sharing their characters (one value set on many rows) pack once.
    std::vector<const QString*> unique;
    unique.reserve(texts.size());
    for (const QString* text : texts) {
        if (m_slots.emplace(text->constData(), unique.size()).second) {
            unique.push_back(text);
            m_sizes.push_back(text->size());
        }
    }
    m_packed.resize(unique.size());
    const size_t parts = performInParts(unique.size(), partSize, m_cores, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            m_packed[i] = packedText(*unique[i]);
    });
    return int(parts);
}

std::optional<QByteArray> PackedTextsAhead::packedFor(const QString& text) const
{
    const auto slot = m_slots.find(text.constData());
    if (slot == m_slots.end() || m_sizes[slot->second] != text.size())
        return std::nullopt;
    return m_packed[slot->second];
}

} // namespace platform
