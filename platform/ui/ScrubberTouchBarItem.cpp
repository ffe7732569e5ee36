// The scrolling tile row of the command strip: tiles of pictures or colours with labels, clicks,
// reloading and centring.
#include "platform/ui/ScrubberTouchBarItem.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace platform {

namespace {

constexpr int backgroundRole = Qt::UserRole + 1;
constexpr int imageRole = Qt::UserRole + 2;

// A tile is about two lines of the desktop's font high.
QSize tileSize(const QWidget* view)
{
    const int line = view->fontMetrics().height();
    return { line * 3 / 2, line * 2 };
}

class TileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return option.widget ? tileSize(option.widget) : QSize(24, 30);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF tile = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(tile, 2, 2);
        painter->setClipPath(clip);
        const QImage image = index.data(imageRole).value<QImage>();
        if (!image.isNull()) {
            // Fill the tile, keeping the picture's shape; the edges are cut.
            const QSizeF scaled = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(0, 0), scaled);
            target.moveCenter(tile.center());
            painter->drawImage(target, image);
        } else if (const QColor colour = index.data(backgroundRole).value<QColor>(); colour.isValid()) {
            painter->fillRect(tile, colour);
        }
        const QString label = index.data(Qt::DisplayRole).toString();
        if (!label.isEmpty()) {
            QFont font = option.font;
            font.setBold(true);
            font.setPointSizeF(font.pointSizeF() * 0.85);
            painter->setFont(font);
            painter->setPen(option.palette.color(QPalette::BrightText));
            painter->drawText(tile, Qt::AlignHCenter | Qt::AlignBottom, label);
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->setClipping(false);
            painter->setPen(option.palette.color(QPalette::Highlight));
            painter->drawRoundedRect(tile, 2, 2);
        }
        painter->restore();
    }
};

} // namespace

class ScrubberTouchBarItem::Model : public QAbstractListModel {
public:
    explicit Model(DataSource* source, QObject* parent)
        : QAbstractListModel(parent)
        , m_source(source)
    {
    }
    void reload()
    {
        beginResetModel();
        m_count = m_source ? std::max(0, m_source->numberOfItems()) : 0;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_source || !index.isValid() || index.row() >= m_count)
            return {};
        if (role != Qt::DisplayRole && role != backgroundRole && role != imageRole && role != Qt::AccessibleTextRole)
            return {};
        const Tile tile = m_source->tileAt(index.row());
        if (role == backgroundRole)
            return tile.background;
        if (role == imageRole)
            return tile.image;
        return tile.label;
    }

private:
    DataSource* m_source;
    int m_count = 0;
};

ScrubberTouchBarItem::ScrubberTouchBarItem(QString identifier, std::shared_ptr<DataSource> source)
    : TouchBarItem(std::move(identifier))
    , m_source(std::move(source))
{
}

ScrubberTouchBarItem::~ScrubberTouchBarItem()
{
    // The row's model reads the source: the row goes first.
    setViewObject(nullptr);
}

QWidget* ScrubberTouchBarItem::makeView()
{
    auto* view = new QListView;
    view->setObjectName(identifier());
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(false);
    view->setUniformItemSizes(true);
    view->setSpacing(1);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    view->setItemDelegate(new TileDelegate(view));
    view->setFixedHeight(tileSize(view).height() + 2);
    view->setMinimumWidth(tileSize(view).width() * 8);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_model = new Model(m_source.get(), view);
    m_model->reload();
    view->setModel(m_model);
    QObject::connect(view, &QListView::clicked, view, [source = m_source.get()](const QModelIndex& index) {
        if (source && index.isValid())
            source->didSelectItem(index.row());
    });
    return view;
}

QListView* ScrubberTouchBarItem::scrubberView()
{
    return qobject_cast<QListView*>(view());
}

void ScrubberTouchBarItem::reloadData()
{
    if (QListView* list = scrubberView(); list && m_model)
        m_model->reload();
}

int ScrubberTouchBarItem::numberOfItems() const
{
    return m_model ? m_model->rowCount({}) : 0;
}

void ScrubberTouchBarItem::scrollItemToCenter(int index)
{
    QListView* list = scrubberView();
    if (!list || !m_model || index < 0 || index >= m_model->rowCount({}))
        return;
    list->scrollTo(m_model->index(index), QAbstractItemView::PositionAtCenter);
}

int ScrubberTouchBarItem::centeredItem()
{
    QListView* list = scrubberView();
    if (!list || !m_model || m_model->rowCount({}) == 0)
        return -1;
    const QPoint middle(list->viewport()->width() / 2, list->viewport()->height() / 2);
    const QModelIndex index = list->indexAt(middle);
    return index.isValid() ? index.row() : -1;
}

} // namespace platform
