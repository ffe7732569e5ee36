#pragma once
// The scrolling content of the on-this-day view: its sections, top to
// bottom, 16 points in from each side. A year section is a 36-point header
// (year, a dot in the year's colour, how long ago) over its entry cards in
// columns of at least 280 points, each card placed in the shortest column;
// the map item is 147 points high; the message and date items 49 points,
// 13 below the previous item. Only the last section has a bottom inset
// (12 points).
//
// Stand-in until the multi-entry cards, their height generator and the
// flowing-columns layout are merged: cards here paint the timeline's entry
// cell, and the map item paints the pins on a plain background, the way
// the tile map shows them without tiles.
//
// Main thread only.

#include "Quillmark/QMXOnThisDayModel.h"

#include <QWidget>

#include <functional>

class QMEntryPreviewCache;

class QMXOnThisDaySectionsView : public QWidget {
    Q_OBJECT
public:
    explicit QMXOnThisDaySectionsView(QWidget* parent = nullptr);

    static constexpr int kHorizontalInset = 16;
    static constexpr int kMapHeight = 147;
    static constexpr int kLinkHeight = 49;
    static constexpr int kLinkTop = 13;
    static constexpr int kHeaderHeight = 36;
    static constexpr int kLastBottomInset = 12;
    static constexpr int kMinimumColumnWidth = 280;
    static constexpr int kCardSpacing = 10;

    void setModel(const QMXOnThisDayModel* model) { m_model = model; }
    void setPreviewCache(QMEntryPreviewCache* cache) { m_previewCache = cache; }
    void setSelectedJournalsCount(int count) { m_selectedJournalsCount = count; }
    // Texts of the date links.
    void setLinkTexts(QString thisYear, QString previousYear);
    // Lays the sections out again at the current width.
    void reload();

    // Called with (section index, item index) for a click on an item.
    std::function<void(qsizetype section, qsizetype item)> onItemClicked;

    // Where each item lies, in this widget's coordinates.
    struct ItemFrame {
        qsizetype section = 0;
        qsizetype item = 0;
        QRect frame;
    };
    const QList<ItemFrame>& itemFrames() const { return m_items; }
    // Year headers: the section index and its frame.
    const QList<ItemFrame>& headerFrames() const { return m_headers; }
    // The column count of a width of entry cards.
    static int columnCount(int usableWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int cardHeight(QMEntry* entry, int width) const;
    void layoutItems();
    void paintMap(QPainter& painter, const QRect& frame) const;
    void paintEntry(QPainter& painter, const QRect& frame, QMEntry* entry) const;

    const QMXOnThisDayModel* m_model = nullptr;
    QMEntryPreviewCache* m_previewCache = nullptr;
    int m_selectedJournalsCount = 0;
    QString m_thisYearText;
    QString m_previousYearText;
    QList<ItemFrame> m_items;
    QList<ItemFrame> m_headers;
    int m_contentHeight = 0;
    int m_laidOutWidth = -1;
};
