// The metadata panel's word count, off the main thread for a long body.
#include "Quillmark/EntryDisplay/WordCount/QMXEntryWordCounting.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/dispatch/DispatchQueue.h"

void QMXCountEntryWords(QMEntry& entry, QPointer<QObject> receiver, std::function<void(qsizetype)> done)
{
    const QString markdown = entry.markdownText();
    const QString json = entry.richTextJSON();
    const bool richText = entry.usingRichText();
    if (markdown.size() + json.size() <= QMXWordsCountedAtOnce) {
        done(QMEntry::wordCountOfBody(markdown, json, richText));
        return;
    }
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([markdown, json, richText, receiver, done = std::move(done), hold = QMStoreWork::hold()] {
            if (QMStoreWork::ending())
                return;
            const qsizetype count = QMEntry::wordCountOfBody(markdown, json, richText);
            platform::DispatchQueue::main().async([receiver, done, count] {
                if (receiver)
                    done(count);
            });
        });
}
