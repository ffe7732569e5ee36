// Insertion, the save pipeline, change identifiers, the modified date,
// feature flags and the edit restrictions of shared entries.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Entry/QMEntryFeatureFlags.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/ModelExtensions/QMEntryInsertionDate.h"
#include "core/entities/ModelExtensions/QMEntryModelExtensions.h"
#include "core/entities/ModelExtensions/QMEntryStateValues.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/model/Store/QMContextMarks.h"

#include "platform/objectstore/context/WillSaveChanges.h"
#include "platform/objectstore/model/EntityDescription.h"

#include <QSysInfo>
#include <QUuid>

#include <utility>

namespace {

// The automated-changes mark of the context an entry's willSave runs in,
// read once for the whole pass: its checks ask for it again and again, and
// each read waits on the context's queue. Contexts get the mark when they
// are made, never while saving.
struct WillSaveMark {
    const platform::ManagedObjectContext* context = nullptr;
    bool automated = false;
};
thread_local const WillSaveMark* currentWillSaveMark = nullptr;

class WillSaveMarkScope {
public:
    explicit WillSaveMarkScope(platform::ManagedObjectContext* context)
        : m_mark { context, context && makesAutomatedChanges(*context) }
        , m_outer(currentWillSaveMark)
    {
        currentWillSaveMark = &m_mark;
    }
    ~WillSaveMarkScope() { currentWillSaveMark = m_outer; }
    WillSaveMarkScope(const WillSaveMarkScope&) = delete;
    WillSaveMarkScope& operator=(const WillSaveMarkScope&) = delete;

private:
    WillSaveMark m_mark;
    const WillSaveMark* m_outer;
};

bool contextMakesAutomatedChanges(platform::ManagedObject& object)
{
    platform::ManagedObjectContext* context = object.managedObjectContext();
    if (!context)
        return false;
    if (currentWillSaveMark && currentWillSaveMark->context == context)
        return currentWillSaveMark->automated;
    return makesAutomatedChanges(*context);
}

QString hostName()
{
    const QString pretty = QMHostName();
    return pretty.isEmpty() ? QSysInfo::machineHostName() : pretty;
}

// The same text, a null one apart from an empty one.
bool identicalText(const QString& a, const QString& b)
{
    return a.isNull() == b.isNull() && a == b;
}

bool isEntityOrSubentity(const platform::EntityDescription* entity, const QString& name)
{
    for (const platform::EntityDescription* e = entity; e; e = e->superentity()) {
        if (e->name() == name)
            return true;
    }
    return false;
}

QMEntryFeatureContent featureContentOf(QMEntry& entry)
{
    QMEntryFeatureContent content;
    for (QMAttachment* attachment : entry.attachments()) {
        if (!attachment)
            continue;
        const platform::EntityDescription* entity = attachment->entity();
        if (isEntityOrSubentity(entity, QMPhoto::entityName())) {
            QMEntryFeatureContent::Photo photo;
            photo.type = attachment->type();
            photo.isSketch = static_cast<QMPhoto*>(attachment)->isSketchValue();
            content.photos.append(photo);
        } else if (isEntityOrSubentity(entity, QMAudio::entityName())) {
            ++content.audioCount;
        } else if (isEntityOrSubentity(entity, QMVideo::entityName())) {
            ++content.videoCount;
        } else if (isEntityOrSubentity(entity, QMPDFAttachment::entityName())) {
            ++content.pdfAttachmentCount;
        }
    }
    if (QMLocation* location = entry.location()) {
        content.hasLocation = true;
        const QString label = location->userLabel();
        if (!label.isNull())
            content.locationUserLabel = label;
    }
    const QString json = entry.richTextJSON();
    if (!json.isNull())
        content.richTextJSON = json.toUtf8();
    content.isPinned = entry.isPinnedValue();
    const QString type = entry.entryType();
    if (!type.isNull())
        content.entryType = type;
    return content;
}

// The developer test flag's preference, read once per save: each read
// stats the preferences file, and a save of an import holds thousands of
// entries.
bool devTestFlagForSave(quint64 save)
{
    static thread_local quint64 readForSave = 0;
    static thread_local bool value = false;
    if (save == 0 || save != readForSave) {
        value = QMPrefs::shared().dev_shouldUseDevTestFeatureFlag();
        readForSave = save;
    }
    return value;
}

thread_local QMEntry::InsertionBatch* currentInsertionBatch = nullptr;

// The outermost batch keeps the journal found for the context it was asked
// for: each look-up fetches or waits on the context's queue.
QMJournal* defaultJournalForInsertion(platform::ManagedObjectContext& context)
{
    QMEntry::InsertionBatch* batch = currentInsertionBatch;
    if (!batch)
        return QMJournal::defaultJournalInContext(context);
    return QMEntry::InsertionBatch::defaultJournalOfBatch(*batch, context);
}

} // namespace

QMJournal* QMEntry::InsertionBatch::defaultJournalOfBatch(
    InsertionBatch& batch, platform::ManagedObjectContext& context)
{
    InsertionBatch* outermost = &batch;
    while (outermost->m_outer)
        outermost = outermost->m_outer;
    QMJournal* journal = nullptr;
    if (outermost->m_journalContext == &context && outermost->m_defaultJournal.isValid())
        journal = dynamic_cast<QMJournal*>(context.objectRegisteredForID(outermost->m_defaultJournal));
    if (!journal || journal->isDeleted()) {
        journal = QMJournal::defaultJournalInContext(context);
        outermost->m_journalContext = &context;
        outermost->m_defaultJournal = journal ? journal->objectID() : platform::ManagedObjectID();
    }
    return journal;
}

namespace {

// The creation date, visit, journal and zone the entries inserted now on
// this thread take.
struct InsertionDate {
    QDateTime date;
    QMVisit* visit = nullptr;
    QMJournal* journal = nullptr;
    QTimeZone timeZone;
};
thread_local const InsertionDate* currentInsertionDate = nullptr;

} // namespace

QMEntry* QMEntryInsertCreatedAt(platform::ManagedObjectContext* context, const QDateTime& date, QMVisit* visit,
    QMJournal* journal, const QTimeZone& timeZone)
{
    // Without a date the entry is dated at its insertion, then given no date
    // as setCreationDateAtVisit does it, and then its zone: its day fields
    // stay those of its insertion in the zone it had then, as when both are
    // set after. It still takes its journal at once.
    const InsertionDate given { date, visit, journal, date.isValid() ? timeZone : QTimeZone() };
    const InsertionDate* outer = currentInsertionDate;
    currentInsertionDate = &given;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
    currentInsertionDate = outer;
    if (entry && !date.isValid()) {
        entry->setCreationDateAtVisit(date, visit);
        if (timeZone.isValid())
            entry->setTimeZone(timeZone);
    }
    return entry;
}

QMEntry::InsertionBatch::InsertionBatch()
    : m_outer(currentInsertionBatch)
    , m_systemTimeZone(m_outer ? m_outer->m_systemTimeZone : QTimeZone::systemTimeZone())
{
    currentInsertionBatch = this;
}

QMEntry::InsertionBatch::InsertionBatch(const QTimeZone& systemTimeZone)
    : m_outer(currentInsertionBatch)
    , m_systemTimeZone(m_outer ? m_outer->m_systemTimeZone : systemTimeZone)
{
    currentInsertionBatch = this;
}

QTimeZone QMEntry::InsertionBatch::systemTimeZone()
{
    return currentInsertionBatch ? currentInsertionBatch->m_systemTimeZone : QTimeZone::systemTimeZone();
}

bool QMEntry::InsertionBatch::devTestFlag()
{
    InsertionBatch* outermost = currentInsertionBatch;
    if (!outermost)
        return QMPrefs::shared().dev_shouldUseDevTestFeatureFlag();
    while (outermost->m_outer)
        outermost = outermost->m_outer;
    if (!outermost->m_devTestFlag)
        outermost->m_devTestFlag = QMPrefs::shared().dev_shouldUseDevTestFeatureFlag();
    return *outermost->m_devTestFlag;
}

QMEntry::InsertionBatch::~InsertionBatch()
{
    currentInsertionBatch = m_outer;
}

void QMEntry::awakeFromInsert()
{
    _QMEntry::awakeFromInsert();

    setPrimitiveUuid(QMUUIDString());
    setPrimitiveChangeID(QMHyphenatedUUIDString());
    const QDateTime now = QMClock::currentDateUtc();
    // Taken once: what this entry's insertion sets in turn inserts none.
    const InsertionDate* given = std::exchange(currentInsertionDate, nullptr);
    const bool dated = given && given->date.isValid();
    setPrimitiveCreationDate(dated ? given->date : now);
    setPrimitiveModifiedDate(now);
    setPrimitiveStarred(false);
    setPrimitiveIsPinned(false);
    setPrimitiveIsAllDay(false);
    setPrimitiveMarkdownText(QStringLiteral(""));
    setPrimitiveTimeZone(given && given->timeZone.isValid() ? given->timeZone : InsertionBatch::systemTimeZone());

    setPrimitiveCreationDevice(hostName());
    setPrimitiveCreationOSName(QMOpSystemName());
    setPrimitiveCreationOSVersion(QMOpSystemVersion());
    setPrimitiveCreationDeviceModel(QMDeviceModel());
    setPrimitiveCreationDeviceType(QMDeviceType());
    // This computer edits a new entry first: given now, its details leave
    // the first save's willSave nothing to set, where setting them, after
    // the insertion's event, would be recorded and announced as a change.
    // (Inserting runs on the context's queue: its mark is read there.)
    if (platform::ManagedObjectContext* context = managedObjectContext();
        context && !makesAutomatedChangesOnItsQueue(*context))
        QMEntryStateValues::setLastModifiedDeviceDetailsOfNewEntry(*this);

    // A journal given at insertion spares joining the default one (and its
    // look-up) only to leave it again.
    if (given && given->journal)
        setJournal(given->journal);
    else if (platform::ManagedObjectContext* context = managedObjectContext())
        setJournal(defaultJournalForInsertion(*context));

    updateDerivedDatePropertiesUsingPrimitiveSetters(true, true);
    if (dated)
        QMEntryAdoptVisitAtCreation(*this, given->visit);
}

void QMEntry::willSave()
{
    // Asked again only for what its own willSave set: a new entry has its
    // change ID and modified date from its creation, so those checks answer
    // no, and the rest sets what its own values, its attachments and its
    // place give, which it did already.
    if (isInserted() && !isDeleted() && platform::willSaveChangedOnlyItselfInLastPass(*this) && !location()
        && attachments().isEmpty())
        return;
    _QMEntry::willSave();
    const WillSaveMarkScope mark(managedObjectContext());

    // The today cache goes once per save, not once per entry and pass:
    // each clear reads four shared preferences from disk.
    static thread_local quint64 clearedForSave = 0;
    const quint64 save = managedObjectContext() ? managedObjectContext()->saveSerial() : 0;
    if (save == 0 || save != clearedForSave) {
        QMTodayEntriesManager::clearCache();
        clearedForSave = save;
    }
    if (needsChangeIDUpdate())
        updateChangeID();
    updateModifiedDateIfNeeded();
    if (isDeleted())
        createEntryTombstone();
    if (needsAttachmentOrderingUpdate())
        updateAttachmentOrdering();
    updateFeatureFlags();
    updateRelatedEntries();
    if (shouldUpdateLastModifiedDeviceDetails())
        updateLastModifiedDeviceDetails();

    if (m_eventBaseline)
        *m_eventBaseline = valuesSnapshot();
    else
        m_eventBaseline = std::make_unique<ValuesSnapshot>(valuesSnapshot());
}

bool QMEntry::needsChangeIDUpdate()
{
    // A new entry has its change ID from its creation (and a later pass of
    // a save has the one the first set): no key list, nor its journal's
    // sharing, is needed.
    if (!managedObjectContext() || hasChangedValueForKey(QMEntryAttributes::changeID()))
        return false;
    if (contextMakesAutomatedChanges(*this) || isDeleted() || mustDisallowEdition())
        return false;
    const QStringList changed = changedKeys();
    const QStringList& ignored = updatedPropertiesToIgnore();
    QStringList remaining;
    for (const QString& key : changed) {
        if (!ignored.contains(key))
            remaining.append(key);
    }
    if (remaining.isEmpty())
        return false;
    QMLogInfo(
        "ChangeID update needed for %@ because of changed keys: %@", uuid(), remaining.join(QStringLiteral(", ")));
    return true;
}

void QMEntry::updateChangeID()
{
    const QString previous = changeID();
    const QString next = QMHyphenatedUUIDString();
    setChangeID(next);
    QMLogVerbose("Entry %@ change ID updated %@ -> %@", uuid(), previous, next);
    QMLogVerbose("ChangeID updated: text length is now %ld", static_cast<qint64>(markdownText().size()));
}

bool QMEntry::needsModifiedDateUpdate()
{
    if (!managedObjectContext() || contextMakesAutomatedChanges(*this) || isDeleted())
        return false;
    if (hasChangedValueForKey(QMEntryAttributes::modifiedDate()))
        return false;
    // changedKeys holds only real differences from the stored values.
    const QStringList changed = changedKeys();
    if (changed.isEmpty())
        return false;
    for (const QString& key : propertiesAffectingModifiedDate()) {
        if (changed.contains(key))
            return true;
    }
    return false;
}

void QMEntry::updateModifiedDateIfNeeded()
{
    if (needsModifiedDateUpdate())
        updateModifiedDate();
}

void QMEntry::updateModifiedDate()
{
    setModifiedDate(QMClock::currentDateUtc());
}

bool QMEntry::needsAttachmentOrderingUpdate()
{
    if (isDeleted())
        return false;
    return hasChangedValueForKey(QMEntryAttributes::markdownText())
        || hasChangedValueForKey(QMEntryRelationships::attachments());
}

void QMEntry::updateFeatureFlags()
{
    if (isDeleted())
        return;
    // In a save the mark and the preference are read once per save; for a
    // maker's new entries the mark on the context's queue, where they are
    // made, and the preference once per insertion batch.
    platform::ManagedObjectContext* context = managedObjectContext();
    const bool inSave = currentWillSaveMark != nullptr;
    if (inSave ? contextMakesAutomatedChanges(*this) : context && makesAutomatedChangesOnItsQueue(*context))
        return;
    const bool devTestFlag
        = inSave ? devTestFlagForSave(context ? context->saveSerial() : 0) : InsertionBatch::devTestFlag();
    // Nothing of the entry changed since its flags were worked out: only
    // its place's label, on an object of its own, is read again.
    if (m_featureFlagsBasis && m_featureFlagsBasis->valueChanges == valueChangeCount()
        && m_featureFlagsBasis->devTestFlag == devTestFlag
        && (!m_featureFlagsBasis->hasLocation
            || identicalText(m_featureFlagsBasis->locationUserLabel, location()->userLabel())))
        return;
    QMEntryFeatureContent content = featureContentOf(*this);
    content.devTestFlag = devTestFlag;
    const QString flags = QMEntryFeatureFlags::featureFlagString(content);
    const QString stored = featureFlagsString();
    if (stored.isNull() || stored != flags)
        setFeatureFlagsString(flags);
    // Attachments have facts of their own (type, sketch) that change apart
    // from the entry: with any, the flags are worked out at every save.
    if (attachments().isEmpty())
        m_featureFlagsBasis = FeatureFlagsBasis { valueChangeCount(), devTestFlag, content.hasLocation,
            content.locationUserLabel.value_or(QString()) };
    else
        m_featureFlagsBasis.reset();
}

void QMEntry::takeDerivedStateOfChild(const platform::ManagedObject& child)
{
    _QMEntry::takeDerivedStateOfChild(child);
    // Flags the child worked out from the values this copy now holds hold
    // for it too, from its own count on.
    const auto* entry = dynamic_cast<const QMEntry*>(&child);
    if (entry && entry->m_featureFlagsBasis && entry->m_featureFlagsBasis->valueChanges == child.valueChangeCount()) {
        m_featureFlagsBasis = entry->m_featureFlagsBasis;
        m_featureFlagsBasis->valueChanges = valueChangeCount();
    } else {
        m_featureFlagsBasis.reset();
    }
}

void QMEntry::setFeatureFlagsString(const QString& value)
{
    setValueViaOriginalCoreDataMethod(value, QMEntryAttributes::featureFlagsString());
}

bool QMEntry::mustDisallowEdition()
{
    if (!isSharedUnOwnedEntry())
        return false;
    if (!isInJournalOwnedByCurrentUser())
        return true;
    const QStringList& allowed = propertiesAlwaysEditableByOwner();
    for (const QString& key : changedKeys()) {
        if (!allowed.contains(key))
            return true;
    }
    return false;
}

bool QMEntry::allowsEditableStatusOverride()
{
    if (inTrashJournal() || isSharedUnOwnedEntry())
        return false;
    return !isEntryRevision;
}

void QMEntry::nonEditabilityUserMessage(const std::function<void(const QString&)>& callback)
{
    if (!callback)
        return;
    callback(QMCoreLocalizedString(
        QStringLiteral("This entry was created by a newer version of Quillmark. If you make changes to this entry, "
                       "it may cause the entry to lose data added by the newer version."),
        QString()));
}
