#pragma once
// What is revealed of concealed journals (journals whose "conceal" is set):
// the entries the user uncovered and the journals something is revealed
// for. Revealing lives only in this process's memory; a new process starts
// with everything concealed. Never changes the "conceal" flag itself.
//
// Main thread only: the user interface calls it, and the journal fetches
// use the shared data model's main context. Every change of the revealed
// sets posts revealedEntriesUpdated synchronously on the default centre,
// with no sender and no user information.

#include "qmcoreentities_export.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QSet>
#include <QString>

class QMEntry;
class QMJournal;

// Posted on every change of the revealed sets.
inline const QString revealedEntriesUpdated = QStringLiteral("RevealedEntriesUpdated");
// Posted by the automatic re-concealer; the manager resets itself on it.
inline const QString shouldReconcealAllEntries = QStringLiteral("shouldReconcealAllEntries");

class QMCOREENTITIES_EXPORT QMConcealedJournalsManager {
public:
    // Created on first use (on the main thread).
    static QMConcealedJournalsManager& shared();

    // Observes shouldReconcealAllEntries from any sender (handled by reset).
    QMConcealedJournalsManager();
    virtual ~QMConcealedJournalsManager();
    QMConcealedJournalsManager(const QMConcealedJournalsManager&) = delete;
    QMConcealedJournalsManager& operator=(const QMConcealedJournalsManager&) = delete;

    // True after reset(), false again once a single entry is revealed.
    virtual bool isReset() const;
    virtual void setIsReset(bool value);

    // Object IDs of the revealed entries. Writing posts revealedEntriesUpdated.
    virtual const QSet<platform::ManagedObjectID>& temporarilyRevealedEntries() const;
    virtual void setTemporarilyRevealedEntries(const QSet<platform::ManagedObjectID>& entries);
    // Journals something is revealed for. Writing posts nothing.
    virtual const QSet<QMJournal*>& journalsOfRevealedEntries() const;
    virtual void setJournalsOfRevealedEntries(const QSet<QMJournal*>& journals);

    // Whether a visible journal of the shared main context has conceal set;
    // false without a data model.
    virtual bool hasConcealedJournal();
    bool revealedEntriesIsEmpty() const;
    // True for an entry without journal or of a journal without conceal;
    // else whether the entry is revealed.
    virtual bool shouldRevealEntry(QMEntry* entry);

    // Reveals one entry (and records its journal); clears isReset.
    virtual void temporarilyRevealEntry(QMEntry* entry);
    // Records the journal and reveals all its entries.
    virtual void temporarilyRevealAllEntriesInJournal(QMJournal* journal);
    // Forgets the journal and drops the revealed entries that still resolve
    // to entries of it; other identifiers stay.
    virtual void reconcealAllEntriesInJournal(QMJournal* journal);
    // Empties both sets.
    virtual void reconcealAllEntriesInAllJournals();
    // reconcealAllEntriesInAllJournals when journalsOfRevealedEntries is
    // not empty.
    virtual void reconcealAllEntriesInAllJournalsIfNeeded();
    // Reveals exactly the entries of the visible concealed journals of the
    // shared main context (earlier reveals elsewhere are dropped).
    virtual void revealAllEntriesInAllJournals();
    // Empties both sets, posts, then sets isReset.
    virtual void reset();

private:
    void postRevealedEntriesUpdated();

    bool m_isReset = false;
    QSet<platform::ManagedObjectID> m_temporarilyRevealedEntries;
    QSet<QMJournal*> m_journalsOfRevealedEntries;
    platform::ObserverToken m_resetObserver;
};
