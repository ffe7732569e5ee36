// Packing a save's long texts in parts on the global queue and the saving thread.
#include "platform/objectstore/value/PackedTextsAhead.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/value/PackedText.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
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
    const size_t parts = (unique.size() + partSize - 1) / partSize;
    // Each part is taken once, by whichever thread comes first, and the
    // saving thread waits only for parts another thread has begun: a helper
    // the busy global queue starts late finds none left and touches nothing
    // but this shared state.
    struct Shared {
        std::vector<const QString*> texts;
        std::vector<QByteArray> packed;
        size_t parts = 0;
        size_t partSize = 0;
        std::atomic<size_t> nextPart { 0 };
        std::mutex mutex;
        std::condition_variable allPacked;
        size_t packedParts = 0;
    };
    auto shared = std::make_shared<Shared>();
    shared->texts = std::move(unique);
    shared->packed.resize(shared->texts.size());
    shared->parts = parts;
    shared->partSize = partSize;
    const auto packParts = [](Shared& work) {
        for (size_t part = work.nextPart++; part < work.parts; part = work.nextPart++) {
            const size_t end = std::min(work.texts.size(), (part + 1) * work.partSize);
            for (size_t i = part * work.partSize; i < end; ++i)
                work.packed[i] = packedText(*work.texts[i]);
            std::lock_guard lock(work.mutex);
            if (++work.packedParts == work.parts)
                work.allPacked.notify_all();
        }
    };
    for (size_t helper = 1; helper < std::min<size_t>(parts, m_cores); ++helper)
        DispatchQueue::global().async([shared, packParts] { packParts(*shared); });
    packParts(*shared);
    std::unique_lock lock(shared->mutex);
    shared->allPacked.wait(lock, [&] { return shared->packedParts == shared->parts; });
    m_packed = std::move(shared->packed);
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
