#pragma once
// The rows of the Templates pane: the user's own templates in their order,
// with a name column and a column counting the entries made from each.
// Counts are asked of the store (no entry is loaded) when the list is set.
//
// Main thread only.

#include <QAbstractTableModel>
#include <QList>

class QMTemplate;

namespace platform {
class ManagedObjectContext;
}

class QMXPrefsTemplatesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, CountColumn = 1, ColumnCount = 2 };
    static inline const QString nameColumnIdentifier = QStringLiteral("NameColumn");
    static inline const QString countColumnIdentifier = QStringLiteral("CountColumn");

    explicit QMXPrefsTemplatesModel(QObject* parent = nullptr);

    const QList<QMTemplate*>& templates() const { return m_templates; }
    void setTemplates(const QList<QMTemplate*>& templates, platform::ManagedObjectContext& context);
    QMTemplate* templateAt(int row) const;
    qint64 entryCountAt(int row) const;

    // The number of entries made from the template, counted in `context`.
    static qint64 entryCount(QMTemplate* aTemplate, platform::ManagedObjectContext& context);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QMTemplate*> m_templates;
    QList<qint64> m_counts;
};
