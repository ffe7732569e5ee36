// A journal picker's rows and choices, built once from the store and read back as selections.
#include "QMXKit/Pickers/QMXJournalPickerViewModel.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

// Builds the options of a picker from the store and keeps the chosen ones as pointers into the
// same list. Each option stands for a journal, and one without a journal stands for all of them.
// Choices are matched by option object, so copy() has to rebuild the selection from the copied
// options, and selectedIndexes() turns it into row numbers for the list.
QColor QMXJournalPickerAllJournalsColor()
{
    return QColor(0x4A, 0x55, 0x63);
}

QMXJournalPickerViewModel QMXJournalPickerViewModel::viewModelWithContext(
    platform::ManagedObjectContext& context, const QList<QMJournal*>& selected, bool includeAllOption)
{
    QList<QMXJournalPickerOptionPtr> options;
    QList<QMXJournalPickerOptionPtr> selectedOptions;
    // The block fills the two lists by reference, and they are used right after it, so this has to
    // be the waiting call.
    context.performAndWait([&] {
        const QList<QMJournal*> journals = QMJournal::allVisibleJournalsInContext(context);
        if (includeAllOption) {
            auto all = QMXJournalPickerOption::create();
            all->setName(QMXKitLocalizedString(
                QStringLiteral("All Entries"), QStringLiteral("Journal picker row for every journal")));
            all->setColor(QMXJournalPickerAllJournalsColor());
            if (!journals.isEmpty())
                all->setCount(QMEntryQueries::countOfEntriesInJournals(journals, context));
            options.append(all);
            // An empty `selected` means everything. If it names only journals that are not
            // visible, no option ends up selected, not even this one.
            if (selected.isEmpty())
                selectedOptions.append(all);
        }
        for (QMJournal* journal : journals) {
            QMXJournalPickerOptionPtr option = QMXJournalPickerOption::optionWithJournal(journal);
            // Null options are left out here because copy() and allEntriesIndex() use each option
            // without a check.
            if (!option)
                continue;
            options.append(option);
            if (selected.contains(journal))
                selectedOptions.append(option);
        }
    });
    return viewModelWithOptions(std::move(options), std::move(selectedOptions));
}

QMXJournalPickerViewModel QMXJournalPickerViewModel::viewModelWithOptions(
    QList<QMXJournalPickerOptionPtr> options, QList<QMXJournalPickerOptionPtr> selected)
{
    QMXJournalPickerViewModel model;
    model.m_options = std::move(options);
    model.m_selectedOptions = std::move(selected);
    return model;
}

QMXJournalPickerViewModel QMXJournalPickerViewModel::copy() const
{
    QMXJournalPickerViewModel copied;
    for (const QMXJournalPickerOptionPtr& option : m_options) {
        QMXJournalPickerOptionPtr optionCopy = option->copy();
        copied.m_options.append(optionCopy);
        // The selection is rebuilt in the order of the options; a selected option that is not
        // among them is dropped.
        if (m_selectedOptions.contains(option))
            copied.m_selectedOptions.append(optionCopy);
    }
    return copied;
}

// Walks the options, not the selection, which gives the ascending order: choosing the third option
// and then the first gives {0, 2}.
std::vector<int> QMXJournalPickerViewModel::selectedIndexes() const
{
    std::vector<int> indexes;
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_selectedOptions.contains(m_options.at(i)))
            indexes.push_back(i);
    }
    return indexes;
}

QMJournal* QMXJournalPickerViewModel::journalForOption(const QMXJournalPickerOption* option) const
{
    return option ? option->representedObject() : nullptr;
}

// The row is known by its missing journal, not by its name or place. Models from
// viewModelWithContext have it at 0 when it was asked for.
int QMXJournalPickerViewModel::allEntriesIndex() const
{
    const auto found = std::find_if(m_options.cbegin(), m_options.cend(),
        [](const QMXJournalPickerOptionPtr& option) { return !option->representedObject(); });
    return found == m_options.cend() ? -1 : int(found - m_options.cbegin());
}
