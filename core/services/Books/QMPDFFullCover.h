#pragma once
// The whole printed cover of a book as one sheet: back cover on the left,
// spine in the middle, front cover on the right. The sheet is laid out from
// the cover widths, the wrap margins at its edges, the front cover's bleed
// and the gap between each cover and the spine; the spine takes what is
// left between the covers, centred on the sheet. The book's values are set
// through the full cover, which hands each to the part that shows it.
//
// The sheet is drawn with its origin at the top-left corner and y running
// downwards (a PDF page or an image as QPainter has them); every part lays
// itself out from its own top-left corner, so the back cover's logo and
// barcode box sit at its bottom edge.

#include "qmcoreservices_export.h"
#include "core/services/Books/QMPDFBackCover.h"
#include "core/services/Books/QMPDFFrontCover.h"
#include "core/services/Books/QMPDFSpine.h"

class QMCORESERVICES_TESTING_EXPORT QMPDFFullCover : public QMPDFCover {
public:
    explicit QMPDFFullCover(const QRectF& frame = {});

    double frontTopWrap() const { return m_frontTopWrap; }
    void setFrontTopWrap(double wrap) { m_frontTopWrap = wrap; }
    double frontBottomWrap() const { return m_frontBottomWrap; }
    void setFrontBottomWrap(double wrap) { m_frontBottomWrap = wrap; }
    double frontRightWrap() const { return m_frontRightWrap; }
    void setFrontRightWrap(double wrap) { m_frontRightWrap = wrap; }
    double spineTopWrap() const { return m_spineTopWrap; }
    void setSpineTopWrap(double wrap) { m_spineTopWrap = wrap; }
    double spineBottomWrap() const { return m_spineBottomWrap; }
    void setSpineBottomWrap(double wrap) { m_spineBottomWrap = wrap; }
    double backTopWrap() const { return m_backTopWrap; }
    void setBackTopWrap(double wrap) { m_backTopWrap = wrap; }
    double backBottomWrap() const { return m_backBottomWrap; }
    void setBackBottomWrap(double wrap) { m_backBottomWrap = wrap; }
    double backLeftWrap() const { return m_backLeftWrap; }
    void setBackLeftWrap(double wrap) { m_backLeftWrap = wrap; }
    // How far the front cover and the spine reach beyond their wraps.
    double frontCoverImageBleed() const { return m_frontCoverImageBleed; }
    void setFrontCoverImageBleed(double bleed) { m_frontCoverImageBleed = bleed; }
    double coverSpineGap() const { return m_coverSpineGap; }
    void setCoverSpineGap(double gap) { m_coverSpineGap = gap; }
    double frontCoverWidth() const { return m_frontCoverWidth; }
    void setFrontCoverWidth(double width) { m_frontCoverWidth = width; }
    double backCoverWidth() const { return m_backCoverWidth; }
    void setBackCoverWidth(double width) { m_backCoverWidth = width; }
    QRectF spineRect() const { return m_spineRect; }
    QRectF frontRect() const { return m_frontRect; }
    QRectF backRect() const { return m_backRect; }

    QMPDFFrontCover& frontCover() { return *m_frontCover; }
    const QMPDFFrontCover& frontCover() const { return *m_frontCover; }
    QMPDFSpine& spine() { return *m_spine; }
    const QMPDFSpine& spine() const { return *m_spine; }
    QMPDFBackCover& backCover() { return *m_backCover; }
    const QMPDFBackCover& backCover() const { return *m_backCover; }

    bool showBarcode() const { return m_showBarcode; }
    // Also the back cover's.
    void setShowBarcode(bool show);

    // Also gives the colour to the front cover, the back cover and the spine.
    void setColor(const std::optional<QColor>& color) override;
    // Also the parts' engine.
    void setTextEngine(std::shared_ptr<const QMPDFCoverTextEngine> engine) override;

    // The parts' rectangles on a sheet drawn in `rect`.
    virtual void layoutCover(const QRectF& rect);

    // Title, subtitle and author go to the front cover and the spine.
    void setStringForField(QMPDFCoverField field, const std::optional<QString>& string) override;
    // Title, subtitle and author sizes to the front cover; SpineAll to the
    // spine.
    void setFontSizeForField(QMPDFCoverField field, double size) override;

    void setCoverPhotoPosition(double x, double y);
    void setCoverPhotoScale(double scale);
    void setCoverPhotoRotation(double radians);
    // Slots 0 to 3; any other slot changes nothing.
    void setBackCoverPhotoPosition(int slot, double x, double y);
    void setBackCoverPhotoScale(int slot, double scale);
    void setBackCoverPhotoRotation(int slot, double radians);
    // The first front image and the first four back images.
    void setCoverPhotos(const QList<QImage>& front, const QList<QImage>& back);
    void setStats(const QStringList& stats);
    void setStatsDescs(const QStringList& descs);
    void setStatsHidden(bool hidden);
    void setFrontCoverImageHidden(bool hidden);
    void setFrontCoverGradientHidden(bool hidden);
    void setBackCoverImageHidden(bool hidden);
    void setSpineImagePosition(QMPDFSpineImagePosition position);

protected:
    void drawCover(QPainter& painter, const QRectF& rect) override;

private:
    double m_frontTopWrap = 0;
    double m_frontBottomWrap = 0;
    double m_frontRightWrap = 0;
    double m_spineTopWrap = 0;
    double m_spineBottomWrap = 0;
    double m_backTopWrap = 0;
    double m_backBottomWrap = 0;
    double m_backLeftWrap = 0;
    double m_frontCoverImageBleed = 0;
    double m_coverSpineGap = 0;
    double m_frontCoverWidth = 396;
    double m_backCoverWidth = 396;
    QRectF m_spineRect;
    QRectF m_frontRect;
    QRectF m_backRect;
    std::unique_ptr<QMPDFFrontCover> m_frontCover;
    std::unique_ptr<QMPDFSpine> m_spine;
    std::unique_ptr<QMPDFBackCover> m_backCover;
    bool m_showBarcode = true;
};
