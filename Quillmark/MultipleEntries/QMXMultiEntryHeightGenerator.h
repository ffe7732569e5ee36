#pragma once
// How tall an entry's card (QMXMultipleEntryViewItem) is at a column width,
// before any card for it exists: one card shared by every generator of the
// process (made with the first and kept until the application quits), never
// on a screen, is given the entry and laid out at the width, and its text's
// used height plus the card's fixed parts is the answer. The same card
// class, editor and text cache as the cards on screen make the answer exact.
//
// Measuring at one width again and again touches no frame, only the text
// layout; the shared text cache spares parsing an entry already built.
// Callers keep the heights they need again. Main thread only.

#include <QString>

#include <memory>

class QMEditorTextCache;
class QMEntry;
class QMXCollectionView;
class QMXMultipleEntryViewItem;

class QMXMultiEntryHeightGenerator {
public:
    QMXMultiEntryHeightGenerator(
        QMXCollectionView* collectionView, std::shared_ptr<QMEditorTextCache> textCache, QString cellIdentifier);

    double heightForEntry(QMEntry* entry, double width);

    QMXCollectionView* collectionView() const { return m_collectionView; }
    const std::shared_ptr<QMEditorTextCache>& textCache() const { return m_textCache; }
    const QString& cellIdentifier() const { return m_cellIdentifier; }

    // The measuring card all generators share.
    QMXMultipleEntryViewItem& sizingItem() const { return *m_sizingItem; }
    // How often the measuring card was given a new width.
    static int sizingItemResizeCount();

private:
    QMXCollectionView* m_collectionView = nullptr;
    std::shared_ptr<QMEditorTextCache> m_textCache;
    QString m_cellIdentifier;
    std::shared_ptr<QMXMultipleEntryViewItem> m_sizingItem;
};
