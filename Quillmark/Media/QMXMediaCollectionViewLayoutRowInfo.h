#pragma once
// One row of the media grid: what each column holds. A column is empty or
// shows an item; an item of a 2 × 2 block fills two columns of two rows, and
// its upper row counts the one row it still continues in below.
//
// Main thread only.

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QMXMediaCollectionViewLayoutRowInfo {
public:
    // A column: empty, or an item that still continues `remainingRows` rows
    // below this one. Two contents are equal when both are empty or both
    // show the same item, whatever their remaining rows.
    struct Contents {
        bool filled = false;
        int itemIndex = 0;
        int remainingRows = 0;

        static Contents empty() { return {}; }
        static Contents item(int index, int remaining) { return { true, index, remaining }; }
        bool operator==(const Contents& other) const
        {
            return filled == other.filled && (!filled || itemIndex == other.itemIndex);
        }
    };

    // `count` empty columns.
    explicit QMXMediaCollectionViewLayoutRowInfo(int count);
    // The row below `previous`: the items that continue carried down one row.
    static QMXMediaCollectionViewLayoutRowInfo rowFollowing(const QMXMediaCollectionViewLayoutRowInfo& previous);

    int columnCount() const { return int(m_columnContents.size()); }
    const QList<Contents>& columnContents() const { return m_columnContents; }
    int filledColumnCount() const;
    bool isFull() const { return filledColumnCount() >= columnCount(); }

    // Places the item at the first free column, taking up to `span` columns
    // of the free run there (one at the last column); false only when every
    // column is filled. A span of 0 places nothing.
    bool addItemIndex(int itemIndex, int preferredColumnSpan);
    // The item of a filled column; asking for any other column is a caller
    // error ("There is no itemIndex at column N") that stops the program.
    int itemIndexAtColumn(int column) const;
    bool isFilledAtColumn(int column) const;
    // (location, length) of the columns showing the item; (0, 0) when absent.
    std::pair<int, int> columnRangeOfItemIndex(int itemIndex) const;
    // Smallest and largest item over the filled columns (0 for none); kept
    // until a column changes.
    int firstItemIndex() const;
    int lastItemIndex() const;

    // "<QMXPhotosCollectionViewLayoutRowInfo: 0x…> [7, 8, -, -]".
    QString description() const;
    // The bracketed part alone, "[7, 8, -, -]".
    QString columnsText() const;

private:
    void columnsChanged();

    QList<Contents> m_columnContents;
    mutable std::optional<int> m_firstItemIndex;
    mutable std::optional<int> m_lastItemIndex;
};
