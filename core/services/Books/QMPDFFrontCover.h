#pragma once
// The front of a printed book's cover: the book's colour, one photo with its
// position, scale and rotation, a shading gradient behind the text, and the
// title, subtitle and author. Default: the photo over the whole cover except
// a strip at the spine edge, and author, title and subtitle stacked upwards
// from the bottom margin over the gradient. Modern: a square photo in a
// white frame near the top and below it the title, the subtitle and the
// author. Title and subtitle are
// drawn in capitals, the author as stored, all in white in the display face
// (QMPDFCoverFonts.h); the author of the Modern design is measured in Lato
// Bold. y runs downwards from the top edge.

#include "qmcoreservices_export.h"
#include "core/services/Books/QMPDFCover.h"

class QMCORESERVICES_TESTING_EXPORT QMPDFFrontCover : public QMPDFCover {
public:
    explicit QMPDFFrontCover(const QRectF& frame = {});

    bool isFlipped() const override { return true; }

    const std::optional<QString>& title() const { return m_title; }
    void setTitle(const std::optional<QString>& title) { m_title = title; }
    double titleFontSize() const { return m_titleFontSize; }
    void setTitleFontSize(double size) { m_titleFontSize = size; }
    const std::optional<QString>& subTitle() const { return m_subTitle; }
    void setSubTitle(const std::optional<QString>& subTitle) { m_subTitle = subTitle; }
    double subtitleFontSize() const { return m_subtitleFontSize; }
    void setSubtitleFontSize(double size) { m_subtitleFontSize = size; }
    const std::optional<QString>& author() const { return m_author; }
    void setAuthor(const std::optional<QString>& author) { m_author = author; }
    double authorFontSize() const { return m_authorFontSize; }
    void setAuthorFontSize(double size) { m_authorFontSize = size; }
    double imageScale() const { return m_imageScale; }
    void setImageScale(double scale) { m_imageScale = scale; }
    double imageCenterX() const { return m_imageCenterX; }
    void setImageCenterX(double x) { m_imageCenterX = x; }
    double imageCenterY() const { return m_imageCenterY; }
    void setImageCenterY(double y) { m_imageCenterY = y; }
    double imageRotation() const { return m_imageRotation; }
    void setImageRotation(double radians) { m_imageRotation = radians; }
    // No photo, frame or gradient.
    bool imageHidden() const { return m_imageHidden; }
    void setImageHidden(bool hidden) { m_imageHidden = hidden; }
    // The gradient image of the next Default layout is empty.
    bool gradientHidden() const { return m_gradientHidden; }
    void setGradientHidden(bool hidden) { m_gradientHidden = hidden; }
    double topGap() const { return m_topGap; }
    void setTopGap(double gap) { m_topGap = gap; }
    double titleGap() const { return m_titleGap; }
    void setTitleGap(double gap) { m_titleGap = gap; }
    double authorGap() const { return m_authorGap; }
    void setAuthorGap(double gap) { m_authorGap = gap; }
    double horizontalMargin() const { return m_horizontalMargin; }
    void setHorizontalMargin(double margin) { m_horizontalMargin = margin; }
    double verticalMargin() const { return m_verticalMargin; }
    void setVerticalMargin(double margin) { m_verticalMargin = margin; }
    double picBorderWidth() const { return m_picBorderWidth; }
    void setPicBorderWidth(double width) { m_picBorderWidth = width; }
    double frontGapSize() const { return m_frontGapSize; }
    void setFrontGapSize(double size) { m_frontGapSize = size; }
    bool titleHidden() const { return m_titleHidden; }
    void setTitleHidden(bool hidden) { m_titleHidden = hidden; }
    bool subTitleHidden() const { return m_subTitleHidden; }
    void setSubTitleHidden(bool hidden) { m_subTitleHidden = hidden; }
    bool authorHidden() const { return m_authorHidden; }
    void setAuthorHidden(bool hidden) { m_authorHidden = hidden; }
    QRectF imageOneRect() const { return m_imageOneRect; }
    void setImageOneRect(const QRectF& rect) { m_imageOneRect = rect; }
    QRectF gradientRect() const { return m_gradientRect; }
    void setGradientRect(const QRectF& rect) { m_gradientRect = rect; }
    const QImage& gradientImage() const { return m_gradientImage; }
    void setGradientImage(const QImage& image) { m_gradientImage = image; }

    // Lays the texts, the photo and (Default) the gradient out for a drawing
    // rectangle; the Modern design keeps the gradient as it was.
    virtual void layoutCover(const QRectF& rect);

    QRectF rectForImage(int slot) const override;
    QRectF maxRectForField(QMPDFCoverField field) const override;
    QRectF rectForField(QMPDFCoverField field) const override;
    QString stringForField(QMPDFCoverField field) const override;
    // The label faces: "Avenir-Black" for the title, "Avenir" for the others.
    QFont fontForField(QMPDFCoverField field) const override;
    QColor colorForField(QMPDFCoverField field) const override;
    void setFieldHidden(QMPDFCoverField field, bool hidden) override;
    void setStringForField(QMPDFCoverField field, const std::optional<QString>& string) override;
    void setFontSizeForField(QMPDFCoverField field, double size) override;

    // The texts as drawn: title and subtitle upper-cased (empty when unset).
    QString displayedTitle() const;
    QString displayedSubtitle() const;
    // The attributes the title, subtitle and author are drawn with.
    QMPDFCoverTextAttributes titleAttributes() const;
    QMPDFCoverTextAttributes subtitleAttributes() const;
    QMPDFCoverTextAttributes authorAttributes() const;

    // The gradient behind the text for a rectangle of `size`: black at half
    // opacity at its bottom edge to clear at its top. Drawn at `pixelRatio`
    // pixels per point; an empty image for an empty size.
    static QImage drawGradient(const QSizeF& size, double pixelRatio = 2);

protected:
    void drawCover(QPainter& painter, const QRectF& rect) override;

private:
    QMPDFCoverTextAttributes measuringAttributes(double size, const QString& face) const;

    std::optional<QString> m_title;
    double m_titleFontSize = 48;
    std::optional<QString> m_subTitle;
    double m_subtitleFontSize = 11;
    std::optional<QString> m_author;
    double m_authorFontSize = 10;
    double m_imageScale = 1;
    double m_imageCenterX = 0;
    double m_imageCenterY = 0;
    double m_imageRotation = 0;
    bool m_imageHidden = false;
    bool m_gradientHidden = false;
    double m_topGap = 100;
    double m_titleGap = 10;
    double m_authorGap = 30;
    double m_horizontalMargin = 45;
    double m_verticalMargin = 45;
    double m_picBorderWidth = 10;
    double m_frontGapSize = 12;
    bool m_titleHidden = false;
    bool m_subTitleHidden = false;
    bool m_authorHidden = false;
    QRectF m_imageOneRect;
    QRectF m_gradientRect;
    QImage m_gradientImage;
};
