#pragma once
// The options of a journal picker as a list model: one row per option,
// named and coloured like the option, 40 pixels high. The picker puts a
// row view over each row.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Pickers/QMXJournalPickerOption.h"

#include <QAbstractListModel>
#include <QList>

class QMXKIT_EXPORT QMXJournalPickerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int RowHeight = 40;
    // The row's entry count (an unsigned number), or nothing when the row
    // shows none.
    static constexpr int CountRole = Qt::UserRole + 1;
    // Whether the row is a journal's (false for "All Entries").
    static constexpr int HasJournalRole = Qt::UserRole + 2;

    explicit QMXJournalPickerListModel(QObject* parent = nullptr);

    void setOptions(QList<QMXJournalPickerOptionPtr> options);
    const QList<QMXJournalPickerOptionPtr>& options() const { return m_options; }
    // Null outside the rows.
    QMXJournalPickerOption* optionForRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<QMXJournalPickerOptionPtr> m_options;
};
