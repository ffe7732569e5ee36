// One reusable collection view item: a view controller and the collection view it belongs to.
#include "QMXKit/CollectionView/QMXCollectionViewItem.h"

#include "QMXKit/CollectionView/QMXCollectionView.h"

QMXCollectionViewItem::QMXCollectionViewItem(QObject* parent)
    : platform::ViewController(parent)
{
}

QMXCollectionViewItem::~QMXCollectionViewItem() = default;

QMXCollectionView* QMXCollectionViewItem::collectionView() const
{
    return m_collectionView.data();
}
