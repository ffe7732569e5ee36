// One journal picker row, or "All Entries": building it from a journal, copying it, and its count.
#include "QMXKit/Pickers/QMXJournalPickerOption.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "platform/dispatch/OperationQueue.h"

// Holds the values one row shows. optionWithJournal reads them from the journal once, so later
// changes to the journal do not reach the option, and copy gives a listener an object of its own.
// setCount stores at once but notifies through the main queue.
std::shared_ptr<QMXJournalPickerOption> QMXJournalPickerOption::optionWithJournal(QMJournal* journal)
{
    if (!journal)
        return nullptr;
    auto option = create();
    option->m_representedObject = journal;
    option->m_name = QMJournalDisplayName(journal);
    option->m_color = journal->color();
    // Counted by the store: a large journal's entries are never loaded.
    if (platform::ManagedObjectContext* context = journal->managedObjectContext())
        option->m_count = QMEntryQueries::countOfEntriesInJournals({ journal }, *context);
    const bool hidden = journal->hiddenValue();
    // A hidden journal or an encrypted one's placeholder shows no count, though m_count is still
    // filled.
    option->m_showCount = !hidden && !journal->placeholderForEncryptedJournalValue();
    option->m_isChecked = !hidden;
    option->m_isEncrypted = journal->wantsEncryptionValue();
    return option;
}

std::shared_ptr<QMXJournalPickerOption> QMXJournalPickerOption::copy() const
{
    auto copied = create();
    copied->m_representedObject = m_representedObject;
    copied->m_name = m_name;
    copied->m_color = m_color;
    copied->m_isChecked = m_isChecked;
    copied->m_isEncrypted = m_isEncrypted;
    copied->m_showCount = m_showCount;
    copied->m_count = m_count;
    return copied;
}

void QMXJournalPickerOption::setCount(quint64 count)
{
    m_count = count;
    // With no block set nothing is queued, so one set later is not told of this count.
    if (!m_countUpdated)
        return;
    std::weak_ptr<QMXJournalPickerOption> weakSelf = weak_from_this();
    platform::OperationQueue::main().addOperation([weakSelf] {
        const std::shared_ptr<QMXJournalPickerOption> self = weakSelf.lock();
        // Checked again, as the block may have been cleared meanwhile. After setCount(3) and
        // setCount(5) in one go, both calls see 5.
        if (self && self->m_countUpdated)
            self->m_countUpdated(*self);
    });
}
