/*
 * Detects the language of a text with CLD2 and gives its bare code, or an empty string when there
 * is no reliable answer. The text's hash and byte length are looked up in one process-wide cache
 * first, and only a miss runs the detector. A failed detection is stored like any other answer, so
 * the same undecidable text is not examined again while its slot lasts.
 */
#include "QMCore/Search/QMSearchTokenizerLanguage.h"

#include <cld2/public/compact_lang_det.h>

#include <memory>
#include <mutex>
#include <string_view>

namespace {

// A fixed table of recent answers, four ways to a set: bounded memory (2 MiB)
// for about a hundred thousand entries, shared by every connection's thread.
class QMTokenizerLanguageCache {
public:
    static constexpr int32_t kNotFound = -1;
    // Marks a slot never filled. It must differ from kNotFound, which is a real, cached answer.
    static constexpr int32_t kUnused = -2;

    bool find(uint64_t fingerprint, uint32_t length, int32_t& language)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_slots)
            return false;
        const Slot* set = &m_slots[setIndex(fingerprint)];
        for (size_t way = 0; way < kWays; ++way) {
            // The length is compared too, so texts of different length never share an answer even
            // when their hashes agree.
            if (set[way].language != kUnused && set[way].fingerprint == fingerprint && set[way].length == length) {
                language = set[way].language;
                return true;
            }
        }
        return false;
    }

    void store(uint64_t fingerprint, uint32_t length, int32_t language)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_slots)
            m_slots = std::make_unique<Slot[]>(kSets * kWays);
        Slot* set = &m_slots[setIndex(fingerprint)];
        // The rotating victim counts only when the set is full: the loop below prefers an unused
        // slot.
        Slot* target = &set[m_nextVictim++ % kWays];
        for (size_t way = 0; way < kWays; ++way) {
            if (set[way].language == kUnused) {
                target = &set[way];
                break;
            }
        }
        *target = { fingerprint, length, language };
    }

private:
    static constexpr size_t kWays = 4;
    static constexpr size_t kSets = size_t(1) << 15;
    // Sixteen bytes, so 32768 sets of 4 make 2 MiB; a further field would grow the whole table.
    struct Slot {
        uint64_t fingerprint = 0;
        uint32_t length = 0;
        int32_t language = kUnused;
    };
    // Gives the set's first slot: fingerprint 32769 falls in set 1, slots 4 to 7.
    static size_t setIndex(uint64_t fingerprint) { return size_t(fingerprint % kSets) * kWays; }

    std::mutex m_mutex;
    std::unique_ptr<Slot[]> m_slots;
    size_t m_nextVictim = 0;
};

QMTokenizerLanguageCache& tokenizerLanguageCache()
{
    static QMTokenizerLanguageCache cache;
    return cache;
}

int32_t detectedLanguage(const char* bytes, int32_t length)
{
    bool reliable = false;
    const CLD2::Language language = CLD2::DetectLanguage(bytes, length, true, &reliable);
    // The identifier guesses English for text too short to tell; only a
    // reliable answer counts as found.
    return language != CLD2::UNKNOWN_LANGUAGE && reliable ? int32_t(language) : QMTokenizerLanguageCache::kNotFound;
}

} // namespace

std::string QMSearchTokenizerTextLanguage(const char* bytes, int32_t length)
{
    const uint64_t fingerprint = std::hash<std::string_view>()(std::string_view(bytes, size_t(length)));
    QMTokenizerLanguageCache& cache = tokenizerLanguageCache();
    int32_t language = QMTokenizerLanguageCache::kNotFound;
    // The lock is not held during detection, so two threads may both miss and store the same
    // answer.
    if (!cache.find(fingerprint, uint32_t(length), language)) {
        language = detectedLanguage(bytes, length);
        cache.store(fingerprint, uint32_t(length), language);
    }
    if (language == QMTokenizerLanguageCache::kNotFound)
        return {};
    // The language code alone: region and script do not change folding.
    std::string code = CLD2::LanguageCode(CLD2::Language(language));
    // "zh-Hant" becomes "zh"; without a hyphen find gives npos and the whole code stays.
    return code.substr(0, code.find('-'));
}
