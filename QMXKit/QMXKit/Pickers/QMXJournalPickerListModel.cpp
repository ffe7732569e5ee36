// A journal picker's options as a list model, one named and coloured 40-pixel row each.
#include "QMXKit/Pickers/QMXJournalPickerListModel.h"

#include <QSize>

// Serves shared options to Qt views, read only. setOptions swaps the whole list, after which views
// ask for rows and data again; data looks rows up through optionForRow, so a row out of range
// gives an empty value. Changing an option in place emits no dataChanged.
QMXJournalPickerListModel::QMXJournalPickerListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void QMXJournalPickerListModel::setOptions(QList<QMXJournalPickerOptionPtr> options)
{
    // The reset makes views drop their indexes, and with them the selection and current row.
    beginResetModel();
    m_options = std::move(options);
    endResetModel();
}

QMXJournalPickerOption* QMXJournalPickerListModel::optionForRow(int row) const
{
    return row >= 0 && row < m_options.size() ? m_options.at(row).get() : nullptr;
}

int QMXJournalPickerListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root has rows.
    return parent.isValid() ? 0 : int(m_options.size());
}

QVariant QMXJournalPickerListModel::data(const QModelIndex& index, int role) const
{
    const QMXJournalPickerOption* option = index.isValid() ? optionForRow(index.row()) : nullptr;
    if (!option)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return option->name();
    case Qt::DecorationRole:
        return option->color().isValid() ? QVariant(option->color()) : QVariant();
    case Qt::SizeHintRole:
        // Width 0 leaves only the height meaningful.
        return QSize(0, RowHeight);
    case CountRole:
        return option->showCount() ? QVariant::fromValue<qulonglong>(option->count()) : QVariant();
    case HasJournalRole:
        return option->representedObject() != nullptr;
    default:
        return {};
    }
}

Qt::ItemFlags QMXJournalPickerListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
