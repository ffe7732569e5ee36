#pragma once
// The items of the on-this-day view that sit above the year sections, the
// card list's top strip: the map (147 points high), or for a day without
// entries the message and the two date links (49 points each, 13 below
// the previous item), 16 points in from each side.
//
// The map item is the day pages' map cell with one small marker per located
// entry in its year's colour (markers of one year cluster), fitted to them;
// the message and the links are the day pages' centred label cells.
//
// Main thread only.

#include "Quillmark/OnThisDay/QMXOnThisDayModel.h"

#include "QMXKit/Map/QMMMapView.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMXCenteredLabelCollectionViewCell;
class QMXOTDMapCell;

class QMXOnThisDayTopItemsView : public QWidget {
    Q_OBJECT
public:
    explicit QMXOnThisDayTopItemsView(QWidget* parent = nullptr);
    ~QMXOnThisDayTopItemsView() override;
    // The map item's map; null while no section shows one.
    QMMMapView* mapView() const;

    static constexpr int kHorizontalInset = 16;
    static constexpr int kTopInset = 8;
    static constexpr int kMapHeight = 147;
    static constexpr int kLinkHeight = 49;
    static constexpr int kLinkTop = 13;
    static constexpr int kLastBottomInset = 12;

    void setModel(const QMXOnThisDayModel* model) { m_model = model; }
    // Texts of the date links.
    void setLinkTexts(QString thisYear, QString previousYear);
    // Lays the items out again at the current width.
    void reload();
    // The height the items need (0 without any).
    int contentHeight() const { return m_contentHeight; }

    // Called with the index into the model's sections of a clicked item.
    std::function<void(qsizetype section)> onItemClicked;

    // Where each item lies, in this widget's coordinates.
    struct ItemFrame {
        qsizetype section = 0;
        QRect frame;
    };
    const QList<ItemFrame>& itemFrames() const { return m_items; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutItems();
    void updateMap(const QRect& frame);
    // The index-th text item (message or date link), made on first use.
    void updateTextCell(int index, QMIOnThisDaySection::Kind kind, const QRect& frame);

    const QMXOnThisDayModel* m_model = nullptr;
    QString m_thisYearText;
    QString m_previousYearText;
    QList<ItemFrame> m_items;
    int m_contentHeight = 0;
    int m_laidOutWidth = -1;
    QPointer<QMXOTDMapCell> m_mapCell;
    QList<QPointer<QMXCenteredLabelCollectionViewCell>> m_textCells;
};
