#pragma once
// The welcome entry a new user finds in the default journal: decides whether
// it is due and creates it. Both operations run synchronously and must be
// called on the context's queue.

#include "qmcoreentities_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QString>

#include <functional>

class QMEntry;
class QMPrefs;

class QMCOREENTITIES_EXPORT QMWelcomeEntryController {
public:
    // `context` and `preferences` must outlive the controller. The welcome
    // text is the core bundle's "welcome.md".
    QMWelcomeEntryController(platform::ManagedObjectContext& context, QMPrefs& preferences);
    // As above, with the welcome text read from `welcomeTextPath` (an empty
    // path: no text).
    QMWelcomeEntryController(
        platform::ManagedObjectContext& context, QMPrefs& preferences, const QString& welcomeTextPath);

    platform::ManagedObjectContext& context() const { return m_context; }
    QMPrefs& preferences() const { return m_preferences; }

    // Creates the welcome entry unless it was shown before
    // (hasDisplayedWelcomeEntry), there is more than one visible journal, or
    // the default journal already has entries. When it stops, the flag
    // stays as it was so the check runs again next time.
    void addWelcomeEntryIfNeeded();
    // Creates a welcome entry whatever the flag says and hands it to
    // `onCompletion` before returning.
    void addWelcomeEntry(const std::function<void(QMEntry*)>& onCompletion);

private:
    // Inserts the entry in the default journal with the welcome text (left
    // absent when unreadable) and the type "welcome-entry", saves if
    // possible and sets hasDisplayedWelcomeEntry.
    QMEntry* createWelcomeEntry();
    QString welcomeText() const;

    platform::ManagedObjectContext& m_context;
    QMPrefs& m_preferences;
    QString m_welcomeTextPath;
};
