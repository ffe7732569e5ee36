#pragma once
// The search popover's list: a model over the controller's result list and
// the drawing of its rows (an entry with its excerpt, date and thumbnail; a
// tag or place with its count; a group with its "Apply Filter (n)" link).
// Excerpts and thumbnails are read when a row is drawn, not when results
// arrive.
//
// Main thread only.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class QMEntry;
class SearchPopoverViewController;
struct QMXSearchPopoverGroupResult;

class QMXSearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    QMXSearchResultsModel(SearchPopoverViewController* controller, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The controller's list changed as a whole.
    void reload();

private:
    QString accessibleTextForEntry(QMEntry* entry) const;

    SearchPopoverViewController* m_controller;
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
