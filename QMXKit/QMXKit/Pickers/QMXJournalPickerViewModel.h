#pragma once
// The rows of a journal picker and the rows chosen: a value built once
// from the store (it does not follow later changes), copied into the
// picker, read back through the selected options.
//
// The selection holds objects of `options`; an option that is not among
// them selects no row. A copy copies every option and points its
// selection at the copies.

#include "qmxkit_export.h"
#include "QMXKit/Pickers/QMXJournalPickerOption.h"

#include <QColor>
#include <QList>

#include <vector>

class QMJournal;

namespace platform {
class ManagedObjectContext;
}

// The colour of the "All Entries" row.
QMXKIT_EXPORT QColor QMXJournalPickerAllJournalsColor();

class QMXKIT_EXPORT QMXJournalPickerViewModel {
public:
    QMXJournalPickerViewModel() = default;

    // The visible journals in list order, after an "All Entries" row when
    // `includeAllOption` is set (selected when `selected` is empty); the
    // options of the journals in `selected` are selected. Enters the
    // context's queue itself; the options belong to that context.
    static QMXJournalPickerViewModel viewModelWithContext(
        platform::ManagedObjectContext& context, const QList<QMJournal*>& selected, bool includeAllOption);
    static QMXJournalPickerViewModel viewModelWithOptions(
        QList<QMXJournalPickerOptionPtr> options, QList<QMXJournalPickerOptionPtr> selected);

    QMXJournalPickerViewModel copy() const;

    const QList<QMXJournalPickerOptionPtr>& options() const { return m_options; }
    void setOptions(QList<QMXJournalPickerOptionPtr> options) { m_options = std::move(options); }
    const QList<QMXJournalPickerOptionPtr>& selectedOptions() const { return m_selectedOptions; }
    void setSelectedOptions(QList<QMXJournalPickerOptionPtr> selected) { m_selectedOptions = std::move(selected); }
    // Positions in `options` of the selected options, ascending.
    std::vector<int> selectedIndexes() const;
    // The option's journal; null for the "All Entries" row.
    QMJournal* journalForOption(const QMXJournalPickerOption* option) const;
    // The position of the first option without a journal; -1 when none.
    int allEntriesIndex() const;

private:
    QList<QMXJournalPickerOptionPtr> m_options;
    QList<QMXJournalPickerOptionPtr> m_selectedOptions;
};
