#pragma once
// One entry in the map's hover popover: the date line (weekday, month and
// year with the place when the entry has photos, else the long date with
// the place), the day number and time, the entry's text collapsed to one
// paragraph and its first photo under a soft shade. Three kinds by
// identifier: "EntryWithImageCell" (photo only), "EntryWithTextAndImageCell"
// and "EntryWithTextCell"; a kind leaves out the labels it does not show.
//
// Main thread only.

#include <QWidget>

#include <memory>

class QLabel;
class QMEntry;
class QMImageCache;

class QMMEntryAndPhotoCell : public QWidget {
    Q_OBJECT
public:
    static inline const QString imageCellIdentifier = QStringLiteral("EntryWithImageCell");
    static inline const QString textAndImageCellIdentifier = QStringLiteral("EntryWithTextAndImageCell");
    static inline const QString textCellIdentifier = QStringLiteral("EntryWithTextCell");
    // The kind for an entry: photos and an empty markdown text → image,
    // photos and text → text and image, no photos → text.
    static QString identifierForEntry(QMEntry* entry);

    explicit QMMEntryAndPhotoCell(const QString& identifier, QWidget* parent = nullptr);
    ~QMMEntryAndPhotoCell() override;

    const QString& identifier() const { return m_identifier; }
    // `imageCache` may be null: then no photo.
    void configureWithEntry(QMEntry* entry, QMImageCache* imageCache);
    bool showsBottomSeparator() const { return m_showsBottomSeparator; }
    void setShowsBottomSeparator(bool shows);

    // The formatted date line: "%@  ·  %@" of the date and the place.
    static QString dateLineForEntry(QMEntry* entry);

    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* entryTextLabel() const { return m_entryTextLabel; }
    QLabel* entryImageView() const { return m_entryImageView; }
    QLabel* entryDateNumberLabel() const { return m_entryDateNumberLabel; }
    QLabel* entryTimestampLabel() const { return m_entryTimestampLabel; }
    QWidget* bottomSeparator() const { return m_bottomSeparator; }

private:
    QString m_identifier;
    bool m_showsBottomSeparator = true;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_entryTextLabel = nullptr;
    QLabel* m_entryImageView = nullptr;
    QLabel* m_entryDateNumberLabel = nullptr;
    QLabel* m_entryTimestampLabel = nullptr;
    QWidget* m_bottomSeparator = nullptr;
};
