// Between the journal record and the local journal: the record built from a
// journal, and a received record copied onto one, writing only what
// differs so that an unchanged journal gets no changes at all.
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/sync/WebRecords/QMWebRecordText.h"

namespace {

// Absent becomes a null QString, not an empty one, so the next read of the journal sees "absent"
// again through isNull().
QString storedText(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

// Texts compare with absent (null) equal only to absent.
void writeTextIfDifferent(QMJournal& journal, QString (QMJournal::*getter)(), void (QMJournal::*setter)(const QString&),
    const std::optional<QString>& value)
{
    // QString compares null and empty as equal, so null is tested first. A stored null against a
    // record value of "" gives true == false, and the empty text is written; null against absent,
    // or two equal texts, writes nothing.
    const QString stored = (journal.*getter)();
    if (stored.isNull() == !value.has_value() && (!value || stored == *value))
        return;
    (journal.*setter)(storedText(value));
}

template <typename Getter, typename Setter>
void writeFlagIfDifferent(QMJournal& journal, Getter getter, Setter setter, bool value)
{
    if ((journal.*getter)() != value)
        (journal.*setter)(value);
}

} // namespace

// Fills the record from the journal's current values. shouldRotateKeys and sharingInfo, which
// applyAttributes reads, are not set here, so those two travel only from a record to the journal
// in this code.
QMWebJournal::QMWebJournal(QMJournal& journal)
{
    journalID = QMWebPresentText(journal.syncJournalID());
    name = QMWebPresentText(journal.name());
    const std::optional<QString> description = QMWebPresentText(journal.journalDescription());
    // Both description fields get the same text, so a reader of either one finds it.
    snakeyJournalDescription = description;
    legacyJournalDescription = description;
    // The journal stores "include" and the record stores "hide", so these three are negated here
    // and negated back in applyAttributes.
    hideOnThisDay = !journal.shouldBeIncludedInOnThisDayValue();
    hideTodayView = !journal.shouldBeIncludedInTodayViewValue();
    hideStreaks = !journal.shouldBeIncludedInStreaksValue();
    conceal = journal.concealValue();
    // Six is a minimum width padded with zeros, in lower-case hex: 255 becomes "#0000ff". Without
    // the padding the leading zero channels would be lost.
    colorHex = QStringLiteral("#%1").arg(static_cast<quint32>(journal.colorHexValue()), 6, 16, QLatin1Char('0'));
    // The stored list cannot tell "none" from "empty"; an empty list sends
    // nothing.
    const QStringList services = journal.connectedServices();
    if (!services.isEmpty())
        connectedServices = QSet<QString>(services.cbegin(), services.cend());
    templateID = QMWebPresentText(journal.templateID());
    sortMode = QMWebPresentText(journal.sortMode());
    sharePermissions = QMWebPresentText(journal.sharePermissions());
    ownerID = QMWebPresentText(journal.ownerID());
    isShared = journal.isShared();
    isReadOnly = journal.readOnlyValue();
}

// Order matters in two places: the journal type is settled before the shared info is looked at,
// and connected services come last because their checks return early. A step added after them
// would be skipped whenever the services are unchanged.
void QMWebJournal::applyAttributes(QMJournal& journal) const
{
    // When color() gives nothing, the local colour stays as it is.
    if (const std::optional<QColor> recordColor = color(); recordColor && journal.color() != *recordColor)
        journal.setColor(*recordColor);
    writeTextIfDifferent(
        journal, &QMJournal::journalDescription, &QMJournal::setJournalDescription, journalDescription());
    // A null local name is tested on its own because it would compare equal to an empty nameText()
    // and never be replaced.
    if (journal.name().isNull() || journal.name() != nameText())
        journal.setName(nameText());
    writeFlagIfDifferent(journal, &QMJournal::shouldBeIncludedInOnThisDayValue,
        &QMJournal::setShouldBeIncludedInOnThisDayValue, !hideOnThisDay);
    writeFlagIfDifferent(journal, &QMJournal::shouldBeIncludedInTodayViewValue,
        &QMJournal::setShouldBeIncludedInTodayViewValue, !hideTodayView);
    writeFlagIfDifferent(journal, &QMJournal::shouldBeIncludedInStreaksValue,
        &QMJournal::setShouldBeIncludedInStreaksValue, !hideStreaks);
    writeFlagIfDifferent(journal, &QMJournal::concealValue, &QMJournal::setConcealValue, conceal);
    writeTextIfDifferent(journal, &QMJournal::templateID, &QMJournal::setTemplateID, templateID);
    writeTextIfDifferent(journal, &QMJournal::sortMode, &QMJournal::setSortMode, sortMode);
    writeTextIfDifferent(journal, &QMJournal::sharePermissions, &QMJournal::setSharePermissions, sharePermissions);
    writeTextIfDifferent(journal, &QMJournal::ownerID, &QMJournal::setOwnerID, ownerID);
    writeFlagIfDifferent(
        journal, &QMJournal::shouldRotateKeysValue, &QMJournal::setShouldRotateKeysValue, shouldRotateKeys);
    writeFlagIfDifferent(journal, &QMJournal::readOnlyValue, &QMJournal::setReadOnlyValue, isReadOnly);

    // A record never turns a shared journal back into a personal one.
    if (journal.journalType() != QMJournalType::shared && isShared)
        journal.setJournalType(QMJournalType::shared);
    // Without a context, shared info is neither inserted nor deleted.
    platform::ManagedObjectContext* context = journal.managedObjectContext();
    // Asks the journal, not the record, so a journal turned shared just above gets its info in the
    // same pass. Both ends of the relation are set.
    if (journal.isShared() && !journal.sharedJournalInfo() && context) {
        QMSharedJournalInfo* info = QMSharedJournalInfo::insertInManagedObjectContext(context);
        info->setJournal(&journal);
        journal.setSharedJournalInfo(info);
    }
    // Covers info that was just inserted as well as older info; a record without sharingInfo
    // leaves it untouched.
    if (QMSharedJournalInfo* info = journal.sharedJournalInfo(); info && sharingInfo)
        info->update(*sharingInfo, QMClock::currentDateUtc());
    if (!journal.isShared() && journal.sharedJournalInfo() && context)
        context->deleteObject(journal.sharedJournalInfo());

    // Compared as sets, so order does not count: local [a, b] against a record holding {b, a}
    // writes nothing.
    const QStringList local = journal.connectedServices();
    const bool localPresent = !local.isEmpty();
    if (localPresent && connectedServices && *connectedServices == QSet<QString>(local.cbegin(), local.cend()))
        return;
    if (!localPresent && !connectedServices)
        return;
    // A record without services clears a non-empty local list. The list written from a set has no
    // defined order.
    journal.setConnectedServices(
        connectedServices ? QStringList(connectedServices->cbegin(), connectedServices->cend()) : QStringList());
}
