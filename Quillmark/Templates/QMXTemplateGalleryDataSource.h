#pragma once
// What the template gallery lists: its categories as rows, each filled with
// cards of the category's templates in their stored order. Cards are as
// wide as 1.142 times their height.
//
// QMXTemplateGalleryTableView is the vertical list of rows; it asks its data
// source for the row count and each row's view on reloadData().
//
// Main thread only.

#include <QList>
#include <QScrollArea>

class QVBoxLayout;
class QMTemplateCategory;
class QMXTemplateGalleryCellView;
class QMXTemplateGalleryDataSource;
class QMXSuggestedTemplateContainerViewDelegate;

class QMXTemplateGalleryTableView : public QScrollArea {
    Q_OBJECT
public:
    explicit QMXTemplateGalleryTableView(QWidget* parent = nullptr);

    void setDataSource(QMXTemplateGalleryDataSource* dataSource) { m_dataSource = dataSource; }
    void reloadData();
    int reloadCount() const { return m_reloadCount; }

    int numberOfRows() const { return int(m_rows.size()); }
    // The view of a row; null for a row without one.
    QMXTemplateGalleryCellView* viewAtRow(int row) const;
    // A spare row view to fill (a reused one when there is one).
    QMXTemplateGalleryCellView* makeViewWithIdentifier(const QString& identifier);

private:
    QMXTemplateGalleryDataSource* m_dataSource = nullptr;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    QList<QMXTemplateGalleryCellView*> m_rows;
    QList<QMXTemplateGalleryCellView*> m_spare;
    int m_reloadCount = 0;
};

class QMXTemplateGalleryDataSource {
public:
    static constexpr double defaultWidthToHeightRatio = 1.142150803461063;

    double widthToHeightRatio() const { return m_widthToHeightRatio; }
    const QList<QMTemplateCategory*>& categories() const { return m_categories; }
    void setCategories(const QList<QMTemplateCategory*>& categories) { m_categories = categories; }
    QMXSuggestedTemplateContainerViewDelegate* templateClickDelegate() const { return m_templateClickDelegate; }
    void setTemplateClickDelegate(QMXSuggestedTemplateContainerViewDelegate* d) { m_templateClickDelegate = d; }

    int numberOfRowsInTableView(const QMXTemplateGalleryTableView& tableView) const;
    // The row's view: its category's name and one card per template; null
    // when the category has no template list at all.
    QMXTemplateGalleryCellView* viewForRow(QMXTemplateGalleryTableView& tableView, int row) const;

private:
    double m_widthToHeightRatio = defaultWidthToHeightRatio;
    QList<QMTemplateCategory*> m_categories;
    QMXSuggestedTemplateContainerViewDelegate* m_templateClickDelegate = nullptr;
};
