#pragma once
// Drafts and entries written for a daily prompt. Call on the queue of the
// entry's (or the given) context unless said otherwise. QMEntry's members
// of the same names forward here.

#include "qmcoreentities_export.h"

class QMEntry;
class QMJournal;
class QMPrompt;

namespace platform {
class ManagedObjectContext;
}

class QMCOREENTITIES_EXPORT QMEntryDrafts {
public:
    QMEntryDrafts() = delete;

    // Sets isDraft. Publishing (false) an entry that is a draft now also
    // gives it a new change identifier and saves its context when this entry
    // object has not seen its changeID before, the changeID moved since, or
    // other keys have unsaved changes; otherwise nothing is saved (a flag
    // change alone never renews the identifier on save). Always ends with
    // previouslySeenChangeIdentifier = changeID.
    static void updateIsDraftValue(QMEntry& entry, bool newValue);

    // Clears isDraft on every draft of the shared data model's store through
    // a new private-queue context, then saves it; change identifiers are
    // kept. Returns at once and does the work later on that context's queue.
    // Any thread; nothing at all without a shared data model.
    static void setAllDraftEntriesAsPublished();

    // A new, unsaved entry of `context` for `prompt` (null: today's daily
    // prompt of the prompt manager): in `journal` (null: the preferred prompt
    // journal, else the default journal), tagged with the preferred prompt
    // tags and "Daily Prompt", whose body is the prompt's content as one
    // heading line of level 6 and whose promptID is the prompt's id. Starts
    // the location and weather capture when locations are added
    // automatically. Null, with the context untouched, when there is no
    // prompt. `prompt` must belong to a context usable on this thread.
    static QMEntry* entryFromPrompt(QMPrompt* prompt, QMJournal* journal, platform::ManagedObjectContext& context);
};
