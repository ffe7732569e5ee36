#pragma once
// One item of a QMXCollectionView: a view controller whose view the
// collection view places at the frame its layout gives, reused for another
// index path once it scrolls out of sight. Subclasses show their
// represented object.

#include "qmxkit_export.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QVariant>

class QMXCollectionView;

class QMXKIT_EXPORT QMXCollectionViewItem : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXCollectionViewItem(QObject* parent = nullptr);
    ~QMXCollectionViewItem() override;

    virtual QVariant representedObject() const { return m_representedObject; }
    virtual void setRepresentedObject(const QVariant& object) { m_representedObject = object; }

    // The identifier it was made for; null outside a collection view.
    QString identifier() const { return m_identifier; }
    QMXCollectionView* collectionView() const;

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }

private:
    friend class QMXCollectionView;
    QVariant m_representedObject;
    QString m_identifier;
    QPointer<QMXCollectionView> m_collectionView;
    bool m_selected = false;
};
