// The metadata panel's word and character counts, off the main thread for
// a long body.
#include "Quillmark/EntryDisplay/WordCount/QMXEntryWordCounting.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

// Counts an entry's words, and its characters on request, at once for a short body and on a
// background queue for a long one. The strings are read from the entry on the calling thread, so
// the background work never touches the entry. Both paths count through this function.
QMXEntryCounts countsOfBody(const QString& markdown, const QString& json, bool richText, bool characters)
{
    QMXEntryCounts counts;
    counts.words = QMEntry::wordCountOfBody(markdown, json, richText);
    if (characters)
        counts.characters = QMEntry::characterCountOfBody(markdown, json, richText);
    return counts;
}

} // namespace

void QMXCountEntry(
    QMEntry& entry, bool characters, QPointer<QObject> receiver, std::function<void(QMXEntryCounts)> done)
{
    const QString markdown = entry.markdownText();
    const QString json = entry.richTextJSON();
    const bool richText = entry.usingRichText();
    // A total of exactly 200000 units is still counted here, and `done` then runs before the
    // return without a look at `receiver`.
    if (markdown.size() + json.size() <= QMXWordsCountedAtOnce) {
        done(countsOfBody(markdown, json, richText, characters));
        return;
    }
    // `hold` is captured only to last as long as this closure, which is how the process's end
    // knows of the count.
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([markdown, json, richText, characters, receiver, done = std::move(done), hold = QMStoreWork::hold()] {
            if (QMStoreWork::ending())
                return;
            const QMXEntryCounts counts = countsOfBody(markdown, json, richText, characters);
            platform::DispatchQueue::main().async([receiver, done, counts] {
                // Tested on the main queue, right before the call, so the receiver cannot go in
                // between.
                if (receiver)
                    done(counts);
            });
        });
}
