// Finding the languages of texts about to be indexed, in parts on the global queue.
#include "core/services/Search/QMSearchLanguagesAhead.h"

#include "core/services/Search/QMSearchTokenizerLanguage.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <thread>

namespace {

// Fewer texts than this in a part cost more to hand over than to look at.
constexpr size_t kFewestTextsInAPart = 16;

} // namespace

QMSearchLanguagesAhead::~QMSearchLanguagesAhead()
{
    wait();
}

void QMSearchLanguagesAhead::find(const std::vector<QString>& texts)
{
    std::vector<QByteArray> asked;
    for (const QString& text : texts) {
        // The bytes the index's statement hands the tokenizer.
        QByteArray utf8 = text.toUtf8();
        if (QMSearchTokenizerMayAskLanguage(utf8.constData(), int32_t(utf8.size())))
            asked.push_back(std::move(utf8));
    }
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t partSize = std::max(kFewestTextsInAPart, (asked.size() + cores - 1) / cores);
    // One part (a save of a few entries, or one core) is found here: handed
    // to another thread and waited for, it would cost the hop and gain nothing.
    if (asked.size() <= partSize) {
        for (const QByteArray& text : asked)
            (void)QMSearchTokenizerTextLanguage(text.constData(), int32_t(text.size()));
        return;
    }
    for (size_t begin = 0; begin < asked.size(); begin += partSize) {
        const size_t end = std::min(asked.size(), begin + partSize);
        std::vector<QByteArray> part(std::make_move_iterator(asked.begin() + qsizetype(begin)),
            std::make_move_iterator(asked.begin() + qsizetype(end)));
        m_group.async(platform::DispatchQueue::global(), [part = std::move(part)] {
            for (const QByteArray& text : part)
                (void)QMSearchTokenizerTextLanguage(text.constData(), int32_t(text.size()));
        });
    }
}

void QMSearchLanguagesAhead::wait() const
{
    m_group.wait();
}
