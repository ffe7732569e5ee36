// The welcome entry: deciding whether it is due and creating it in the default journal from the
// bundled text.
#include "core/entities/Entries/QMWelcomeEntryController.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMEntryType.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

#include <QFile>
#include <QStringDecoder>

// Creates the welcome entry, either on demand or after checking that it is due. The conditional
// path tests the preference flag, the number of visible journals and the default journal's
// entries; the other path skips these tests. Both end in createWelcomeEntry, which fills the entry
// from the text file, saves and sets the flag that stops later conditional calls.
QMWelcomeEntryController::QMWelcomeEntryController(platform::ManagedObjectContext& context, QMPrefs& preferences)
    : QMWelcomeEntryController(
        context, preferences, QMCoreBundle::bundle().pathForResource(QStringLiteral("welcome"), QStringLiteral("md")))
{
}

QMWelcomeEntryController::QMWelcomeEntryController(
    platform::ManagedObjectContext& context, QMPrefs& preferences, const QString& welcomeTextPath)
    : m_context(context)
    , m_preferences(preferences)
    , m_welcomeTextPath(welcomeTextPath)
{
}

void QMWelcomeEntryController::addWelcomeEntryIfNeeded()
{
    if (m_preferences.hasDisplayedWelcomeEntry())
        return;
    // A fetch error counts as no journals.
    const QMResult<qint64> visibleJournals
        = m_context.countForFetchRequest(QMJournal::fetchRequestForVisibleJournals());
    // No visible journal or a single one lets the check go on; two or more end it.
    if (visibleJournals && *visibleJournals > 1)
        return;
    QMJournal* journal = QMJournal::defaultJournalInContext(m_context);
    // A missing default journal does not stop the creation.
    if (journal && journal->hasEntries())
        return;
    createWelcomeEntry();
}

void QMWelcomeEntryController::addWelcomeEntry(const std::function<void(QMEntry*)>& onCompletion)
{
    QMEntry* entry = createWelcomeEntry();
    // The callback is optional, and it receives null when the entry could not be inserted.
    if (onCompletion)
        onCompletion(entry);
}

QMEntry* QMWelcomeEntryController::createWelcomeEntry()
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&m_context);
    // Leaving here keeps the flag unset, so a later conditional call tries again.
    if (!entry)
        return nullptr;
    entry->setJournal(QMJournal::defaultJournalInContext(m_context));
    const QString text = welcomeText();
    // Null means there is no text to use; an empty string is text and is set.
    if (!text.isNull())
        entry->setMarkdownText(text);
    entry->setEntryType(rawValue(QMEntryType::welcomeEntry));
    saveIfPossible(m_context);
    m_preferences.setHasDisplayedWelcomeEntry(true);
    return entry;
}

QString QMWelcomeEntryController::welcomeText() const
{
    if (m_welcomeTextPath.isEmpty())
        return {};
    QFile file(m_welcomeTextPath);
    if (!file.open(QIODevice::ReadOnly)) {
        QMLogWarn("Welcome entry: cannot read %@", m_welcomeTextPath);
        return {};
    }
    const QByteArray data = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // QStringDecoder decodes only when its result is converted to a QString, so the explicit type
    // matters: with `auto`, hasError would be asked before any decoding had happened.
    const QString text = decoder.decode(data);
    if (decoder.hasError()) {
        QMLogWarn("Welcome entry: %@ is not UTF-8 text", m_welcomeTextPath);
        return {};
    }
    // An empty file is still text.
    return text.isNull() ? QStringLiteral("") : text;
}
