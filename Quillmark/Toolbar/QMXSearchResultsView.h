#pragma once
// The search popover's list: the model of its rows, which holds the entry
// rows a page at a time (the rest as object IDs, made into objects as the
// list scrolls to them), and the drawing of its rows (an entry with its
// excerpt, date and thumbnail; a tag or place with its count; a group with
// its "Apply Filter (n)" link). Excerpts and thumbnails are read when a row
// is drawn, not when results arrive.
//
// Main thread only.

#include "Quillmark/Toolbar/SearchPopoverResult.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

class QMEntry;
class SearchPopoverViewController;
namespace platform {
class ManagedObjectContext;
}

class QMXSearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    QMXSearchResultsModel(SearchPopoverViewController* controller, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // More entry rows are waiting as IDs.
    bool canFetchMore(const QModelIndex& parent) const override;
    // The next page of waiting entries, inserted after the entry rows shown.
    void fetchMore(const QModelIndex& parent) override;

    const QList<SearchPopoverResult>& results() const { return m_rows; }
    // A new list (a new search): the one reset of the model per search.
    // Entries waiting later go after `entryEnd` rows (the end of the list).
    void setResults(QList<SearchPopoverResult> rows);
    // The entries still to show, in order, as objects of `context`: each
    // fetchMore makes `pageSize` of them into rows.
    void setWaitingEntries(platform::ManagedObjectContext* context, QList<platform::ManagedObjectID> ids, int pageSize);
    qsizetype waitingEntries() const { return m_waiting.size(); }
    // A row added at the end (a group that follows every entry).
    void appendResult(const SearchPopoverResult& row);
    // The row's content changed in place (a group's count).
    void resultChanged(int row);

    // The objects of `ids` in `context`, as faults loaded `batch` at a time.
    static QList<SearchPopoverResult> entryRows(
        platform::ManagedObjectContext* context, const QList<platform::ManagedObjectID>& ids, int batch);

private:
    QString accessibleTextForEntry(QMEntry* entry) const;

    // Makes the rows' excerpts for a screen reader.
    SearchPopoverViewController* m_controller;
    QList<SearchPopoverResult> m_rows;
    // Where the next entries go: after the entry rows shown.
    int m_entryEnd = 0;
    platform::ManagedObjectContext* m_context = nullptr;
    QList<platform::ManagedObjectID> m_waiting;
    int m_pageSize = 50;
    // Inside a reset or an insertion of its own.
    bool m_changing = false;
};

class QMXSearchResultsItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    QMXSearchResultsItemDelegate(SearchPopoverViewController* controller, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // "Apply Filter (n)".
    static QString applyFilterText(const QMXSearchPopoverGroupResult& group);
    // Where a group row draws its link.
    static QRect applyFilterRect(const QRect& row, const QFont& font, const QMXSearchPopoverGroupResult& group);
    // The excerpts' faces: Lato (regular and bold) at 13 points.
    static QFont excerptFont(bool bold);

private:
    void paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option) const;

    SearchPopoverViewController* m_controller;
};
