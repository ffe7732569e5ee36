#pragma once
// The spine of a printed book: the book's colour, a bookmark ribbon hanging
// in from the top edge (how far by the binding), and subtitle, title and
// author on one line along the spine, shrunk a point at a time until the
// line fits across the spine; a line that never fits is left out. Modern:
// a white head band with the subtitle in the book's colour, the title in
// white below it, no ribbon and no author. The text reads from the top down,
// its letters' tops towards the front cover. y runs downwards from the top.

#include "qmcoreservices_export.h"
#include "core/services/Books/QMPDFCover.h"

class QMCORESERVICES_TESTING_EXPORT QMPDFSpine : public QMPDFCover {
public:
    explicit QMPDFSpine(const QRectF& frame = {});

    bool isFlipped() const override { return true; }

    const std::optional<QString>& title() const { return m_title; }
    void setTitle(const std::optional<QString>& title) { m_title = title; }
    const std::optional<QString>& subtitle() const { return m_subtitle; }
    void setSubtitle(const std::optional<QString>& subtitle) { m_subtitle = subtitle; }
    const std::optional<QString>& author() const { return m_author; }
    void setAuthor(const std::optional<QString>& author) { m_author = author; }
    // The size of the spine text before shrinking.
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { m_fontSize = size; }
    double titleGap() const { return m_titleGap; }
    void setTitleGap(double gap) { m_titleGap = gap; }
    QMPDFSpineImagePosition spineImagePosition() const { return m_spineImagePosition; }
    void setSpineImagePosition(QMPDFSpineImagePosition position) { m_spineImagePosition = position; }
    // The ribbons: "bookmark" for spines 42 points wide or more,
    // "bookmark-small" for narrower ones (core resources).
    const std::optional<QImage>& bookmarkImage() const { return m_bookmarkImage; }
    void setBookmarkImage(const std::optional<QImage>& image) { m_bookmarkImage = image; }
    const std::optional<QImage>& smallBookmarkImage() const { return m_smallBookmarkImage; }
    void setSmallBookmarkImage(const std::optional<QImage>& image) { m_smallBookmarkImage = image; }

    // The texts among subtitle, title and author that are set and not empty,
    // joined by "  •  ", as stored, in Lato Bold at fontSize − reduction,
    // white.
    virtual QMPDFCoverAttributedText spineText(double fontSizeReduction) const;

    QString stringForField(QMPDFCoverField field) const override;
    void setStringForField(QMPDFCoverField field, const std::optional<QString>& string) override;
    // SpineAll sets fontSize.
    void setFontSizeForField(QMPDFCoverField field, double size) override;

    // The y of the ribbon's top edge for a position (−54, −36, −18) and the
    // ribbon's size.
    static double ribbonOffset(QMPDFSpineImagePosition position);
    static constexpr double ribbonWidth = 24;
    static constexpr double ribbonHeight = 106;
    // The narrowest spine that shows a ribbon, and the narrowest that takes
    // the large one.
    static constexpr double narrowestRibbonSpine = 27;
    static constexpr double largeRibbonSpine = 42;

    // The fitting of the Default design for a spine `width` points wide: the
    // sizes tried, largest first, and, when the last fits, the text and its
    // rectangle along the spine (x from the top edge, y across the spine).
    struct TextFit {
        QList<double> triedSizes;
        std::optional<QMPDFCoverAttributedText> text;
        QRectF rect;
    };
    TextFit fitText(double width, double textStart) const;

    // The ribbon of the Default design for a spine `width` points wide, and
    // its rectangle; none when the spine is too narrow or the image missing.
    std::optional<QImage> ribbonForWidth(double width) const;
    QRectF ribbonRect(double width) const;

    // The core resource images "bookmark" and "bookmark-small".
    static std::optional<QImage> loadBookmarkImage(const QString& name);

protected:
    void drawCover(QPainter& painter, const QRectF& rect) override;

private:
    // Turns the painter so that x runs down the spine and y across it.
    static void turnAlongSpine(QPainter& painter, double width);

    std::optional<QString> m_title;
    std::optional<QString> m_subtitle;
    std::optional<QString> m_author;
    double m_fontSize = 14;
    double m_titleGap = 20;
    QMPDFSpineImagePosition m_spineImagePosition = QMPDFSpineImagePosition::Preview;
    std::optional<QImage> m_bookmarkImage;
    std::optional<QImage> m_smallBookmarkImage;
};
