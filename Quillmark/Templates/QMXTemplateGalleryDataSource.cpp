// The gallery's rows: one per category, filled with its templates' cards in stored order, each
// 1.142 times as wide as high.
#include "Quillmark/Templates/QMXTemplateGalleryDataSource.h"

#include "Quillmark/Templates/QMXSuggestedTemplateContainerView.h"
#include "Quillmark/Templates/QMXTemplateGalleryCellView.h"

#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Templates/QMTemplateCategory.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

QMXTemplateGalleryTableView::QMXTemplateGalleryTableView(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("galleryTableView"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->setContentsMargins(0, 4, 0, 4);
    m_layout->setSpacing(0);
    // The stretch stays the last layout item and takes up spare height, keeping a short list of
    // rows at the top. reloadData relies on it being there.
    m_layout->addStretch(1);
    setWidget(m_content);
}

QMXTemplateGalleryCellView* QMXTemplateGalleryTableView::viewAtRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

// Hands out an emptied spare row if there is one and builds a new one otherwise. Returns null for
// an identifier other than the gallery cell's. The caller fills the row; reloadData places and
// shows it.
QMXTemplateGalleryCellView* QMXTemplateGalleryTableView::makeViewWithIdentifier(const QString& identifier)
{
    if (identifier != QMXTemplateGalleryCellView::identifier)
        return nullptr;
    if (!m_spare.isEmpty()) {
        QMXTemplateGalleryCellView* reused = m_spare.takeFirst();
        reused->prepareForReuse();
        return reused;
    }
    return new QMXTemplateGalleryCellView(m_content);
}

void QMXTemplateGalleryTableView::reloadData()
{
    ++m_reloadCount;
    for (QMXTemplateGalleryCellView* row : std::as_const(m_rows)) {
        if (!row)
            continue;
        // Old rows are put aside before the data source is asked for new ones, so they can be
        // reused at once. Going from three rows to five reuses three and builds two; going back to
        // three leaves two hidden spares.
        m_layout->removeWidget(row);
        row->hide();
        m_spare.append(row);
    }
    m_rows.clear();
    const int count = m_dataSource ? m_dataSource->numberOfRowsInTableView(*this) : 0;
    for (int row = 0; row < count; ++row) {
        QMXTemplateGalleryCellView* view = m_dataSource->viewForRow(*this, row);
        // A null view is recorded as well, so that positions in m_rows still match the data
        // source's row numbers.
        m_rows.append(view);
        if (!view)
            continue;
        // Inserts just before the stretch: with only the stretch present the count is 1 and the
        // first row goes to index 0.
        m_layout->insertWidget(m_layout->count() - 1, view);
        view->show();
    }
}

int QMXTemplateGalleryDataSource::numberOfRowsInTableView(const QMXTemplateGalleryTableView&) const
{
    return int(m_categories.size());
}

// The cell arrives blank, either new or emptied for reuse, so cards can be added without clearing
// it. The delegate is handed to each card as it is built, so it has to be set before the table
// reloads.
QMXTemplateGalleryCellView* QMXTemplateGalleryDataSource::viewForRow(
    QMXTemplateGalleryTableView& tableView, int row) const
{
    if (row < 0 || row >= m_categories.size())
        return nullptr;
    QMXTemplateGalleryCellView* cell = tableView.makeViewWithIdentifier(QMXTemplateGalleryCellView::identifier);
    if (!cell)
        return nullptr;
    QMTemplateCategory* category = m_categories.at(row);
    for (QMTemplate* aTemplate : category->templatesArray()) {
        if (!aTemplate)
            continue;
        auto* card = new QMXSuggestedTemplateContainerView(aTemplate);
        card->setClickDelegate(m_templateClickDelegate);
        const int height = QMXTemplateGalleryCellView::stripHeight();
        // At a strip height of 112 the width is 112 × 1.14215, about 127.92, which rounds to 128.
        card->setFixedSize(int(std::lround(height * m_widthToHeightRatio)), height);
        // Filled while cards are added: a category without templates shows
        // a blank name.
        cell->galleryLabel()->setText(category->name());
        cell->addArrangedSubview(card);
    }
    return cell;
}
