// The Templates pane's rows: a name column and an entry count asked of the store when the list is
// set.
#include "Quillmark/Templates/QMXPrefsTemplatesModel.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

// Serves a two-column table from two parallel lists, the templates and their entry counts, where
// one row number indexes both. Setting the templates refills both lists inside a model reset, and
// the views' later reads come from these lists without going to the store. A count therefore stays
// as it was until the list is set again. The template pointers are kept as given and are not
// deleted here.
QMXPrefsTemplatesModel::QMXPrefsTemplatesModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

qint64 QMXPrefsTemplatesModel::entryCount(QMTemplate* aTemplate, platform::ManagedObjectContext& context)
{
    // A null template, or one whose ID is still temporary, counts as 0 without a query.
    if (!aTemplate || aTemplate->objectID().isTemporaryID())
        return 0;
    platform::FetchRequest request = QMEntry::fetchRequest();
    // The predicate compares with the object ID, not the pointer, so the template need not belong
    // to the context that counts.
    request.predicate = platform::Expression::keyPath(QMEntryRelationships::template_()).equalTo(aTemplate->objectID());
    const QMResult<qint64> count = context.countForFetchRequest(request);
    // A failed count also gives 0, so callers can't tell it from a template without entries.
    return count && *count > 0 ? *count : 0;
}

void QMXPrefsTemplatesModel::setTemplates(const QList<QMTemplate*>& templates, platform::ManagedObjectContext& context)
{
    // Both lists must change between the begin and end calls, or a view could read a row that has
    // no count yet.
    beginResetModel();
    m_templates = templates;
    m_counts.clear();
    for (QMTemplate* aTemplate : templates)
        m_counts.append(entryCount(aTemplate, context));
    endResetModel();
}

QMTemplate* QMXPrefsTemplatesModel::templateAt(int row) const
{
    return row >= 0 && row < m_templates.size() ? m_templates.at(row) : nullptr;
}

qint64 QMXPrefsTemplatesModel::entryCountAt(int row) const
{
    return row >= 0 && row < m_counts.size() ? m_counts.at(row) : 0;
}

int QMXPrefsTemplatesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_templates.size());
}

int QMXPrefsTemplatesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QMXPrefsTemplatesModel::data(const QModelIndex& index, int role) const
{
    // Bounds the row and column, so the unchecked at() calls below stay in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole) {
        if (index.column() == NameColumn)
            return m_templates.at(index.row())->title();
        if (index.column() == CountColumn)
            return QString::number(m_counts.at(index.row()));
    }
    if (role == Qt::TextAlignmentRole && index.column() == CountColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant QMXPrefsTemplatesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == NameColumn)
        return QMMainLocalizedString(QStringLiteral("Name"), QStringLiteral("Templates pane column title"));
    if (section == CountColumn)
        return QMMainLocalizedString(QStringLiteral("Entries"), QStringLiteral("Templates pane column title"));
    return {};
}
