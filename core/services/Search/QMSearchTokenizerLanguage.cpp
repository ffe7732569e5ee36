// The language the tokenizer folds a text for, found once and kept by the text's 64-bit
// fingerprint.
#include "core/services/Search/QMSearchTokenizerLanguage.h"

#include <cld2/public/compact_lang_det.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

// A fixed table of recent answers, four ways to a set, one 64-bit word a
// slot (the fingerprint's high 48 bits above the answer; the low 16 bits
// choose the set): bounded memory (2 MiB) for about 200,000 entries, shared
// by every connection's thread.
class QMTokenizerLanguageCache {
public:
    static constexpr int32_t kNotFound = -1;

    bool find(uint64_t fingerprint, int32_t& language)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_slots)
            return false;
        const uint64_t* set = &m_slots[setIndex(fingerprint)];
        for (size_t way = 0; way < kWays; ++way) {
            if (set[way] && (set[way] >> 16) == (fingerprint >> 16)) {
                language = int32_t(set[way] & 0xFFFF) - kAnswerOffset;
                return true;
            }
        }
        return false;
    }

    void store(uint64_t fingerprint, int32_t language)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_slots)
            m_slots = std::make_unique<uint64_t[]>(kSets * kWays);
        uint64_t* set = &m_slots[setIndex(fingerprint)];
        uint64_t* target = &set[m_nextVictim++ % kWays];
        for (size_t way = 0; way < kWays; ++way) {
            if (!set[way]) {
                target = &set[way];
                break;
            }
        }
        *target = (fingerprint >> 16 << 16) | uint64_t(uint16_t(language + kAnswerOffset));
    }

private:
    static constexpr size_t kWays = 4;
    static constexpr size_t kSets = size_t(1) << 16;
    // Stored answers are never 0, which marks an unused slot.
    static constexpr int32_t kAnswerOffset = 2;
    static size_t setIndex(uint64_t fingerprint) { return size_t(fingerprint & (kSets - 1)) * kWays; }

    std::mutex m_mutex;
    std::unique_ptr<uint64_t[]> m_slots;
    size_t m_nextVictim = 0;
};

QMTokenizerLanguageCache& tokenizerLanguageCache()
{
    static QMTokenizerLanguageCache cache;
    return cache;
}

std::atomic<long long> languageDetections { 0 };

int32_t detectedLanguage(const char* bytes, int32_t length)
{
    languageDetections.fetch_add(1, std::memory_order_relaxed);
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
    if (!cache.find(fingerprint, language)) {
        language = detectedLanguage(bytes, length);
        cache.store(fingerprint, language);
    }
    if (language == QMTokenizerLanguageCache::kNotFound)
        return {};
    // The language code alone: region and script do not change folding.
    std::string code = CLD2::LanguageCode(CLD2::Language(language));
    return code.substr(0, code.find('-'));
}

long long QMSearchTokenizerLanguageDetections()
{
    return languageDetections.load(std::memory_order_relaxed);
}

bool QMSearchTokenizerMayAskLanguage(const char* bytes, int32_t length)
{
    for (int32_t at = 0; at < length; ++at) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        if (c >= 0x80 || c == 'I' || c == ':')
            return true;
    }
    return false;
}
