#pragma once
// The back of a printed book's cover: the book's colour, up to four photos in
// a square two-by-two grid with a white frame, a grid of statistics (a large
// value over a small caption), the product logo near the bottom edge and a
// white box kept free for the printer's barcode. Laid out from the top
// edge, as the full cover draws it.

#include "qmcoreservices_export.h"
#include "core/services/Books/QMPDFCover.h"

#include <QStringList>

#include <algorithm>

class QMCORESERVICES_EXPORT QMPDFBackCover : public QMPDFCover {
public:
    explicit QMPDFBackCover(const QRectF& frame = {});

    // Where a photo tile takes its photo from: scale, centre offset and
    // rotation (radians).
    struct Placement {
        double scale = 1;
        double centerX = 0;
        double centerY = 0;
        double rotation = 0;
        bool operator==(const Placement&) const = default;
    };

    double columnSpacing() const { return m_columnSpacing; }
    void setColumnSpacing(double spacing) { m_columnSpacing = spacing; }
    double rowSpacing() const { return m_rowSpacing; }
    void setRowSpacing(double spacing) { m_rowSpacing = spacing; }
    // Never negative: a negative count is taken as 0.
    int rows() const { return m_rows; }
    void setRows(int rows) { m_rows = std::max(0, rows); }
    int columns() const { return m_columns; }
    void setColumns(int columns) { m_columns = std::max(0, columns); }
    // Kept with the cover; the layout centres the grid and does not read it.
    double statsStartPositionX() const { return m_statsStartPositionX; }
    void setStatsStartPositionX(double x) { m_statsStartPositionX = x; }
    double statsStartPositionY() const { return m_statsStartPositionY; }
    void setStatsStartPositionY(double y) { m_statsStartPositionY = y; }
    double statsFontSize() const { return m_statsFontSize; }
    void setStatsFontSize(double size) { m_statsFontSize = size; }
    double statsDescFontSize() const { return m_statsDescFontSize; }
    void setStatsDescFontSize(double size) { m_statsDescFontSize = size; }
    double topGap() const { return m_topGap; }
    void setTopGap(double gap) { m_topGap = gap; }
    double picBorderWidth() const { return m_picBorderWidth; }
    void setPicBorderWidth(double width) { m_picBorderWidth = width; }
    double bottomLogoGap() const { return m_bottomLogoGap; }
    void setBottomLogoGap(double gap) { m_bottomLogoGap = gap; }
    bool imageHidden() const { return m_imageHidden; }
    void setImageHidden(bool hidden) { m_imageHidden = hidden; }
    bool statsHidden() const { return m_statsHidden; }
    void setStatsHidden(bool hidden) { m_statsHidden = hidden; }
    // Captions and values, row by row.
    const QStringList& statsDescs() const { return m_statsDescs; }
    void setStatsDescs(const QStringList& descs) { m_statsDescs = descs; }
    const QStringList& stats() const { return m_stats; }
    void setStats(const QStringList& stats) { m_stats = stats; }
    const QList<QRectF>& statRects() const { return m_statRects; }
    const QList<QRectF>& statDescRects() const { return m_statDescRects; }
    const std::optional<QImage>& logoImage() const { return m_logoImage; }
    void setLogoImage(const std::optional<QImage>& image) { m_logoImage = image; }

    // Slots 0 to 3; any other slot answers the default and sets nothing.
    Placement placement(int slot) const;
    void setPlacement(int slot, const Placement& placement);

    QRectF imageOneRect() const { return m_tiles[0]; }
    QRectF imageTwoRect() const { return m_tiles[1]; }
    QRectF imageThreeRect() const { return m_tiles[2]; }
    QRectF imageFourRect() const { return m_tiles[3]; }
    QRectF imageBackingRect() const { return m_imageBackingRect; }
    const std::optional<QMPDFCoverTextAttributes>& statsAttributes() const { return m_statsAttributes; }
    const std::optional<QMPDFCoverTextAttributes>& statsDescAttributes() const { return m_statsDescAttributes; }
    QRectF barcodeRect() const { return m_barcodeRect; }
    bool showBarcode() const { return m_showBarcode; }
    void setShowBarcode(bool show) { m_showBarcode = show; }

    // The statistics (unless hidden), the photo square and tiles and the
    // barcode box (when shown) for a drawing rectangle. Only entries with
    // both a value and a caption are laid out.
    virtual void layoutCover(const QRectF& rect);

    QRectF rectForImage(int slot) const override;
    QRectF maxRectForField(QMPDFCoverField field) const override;
    QRectF rectForField(QMPDFCoverField field) const override;
    QColor colorForField(QMPDFCoverField field) const override;

    // The logo's rectangle for a drawing rectangle of `size`: a quarter of
    // the width wide, centred on (w / 2, h − bottomLogoGap − logo height).
    QRectF logoRect(const QSizeF& size) const;

    // The core resource image "quillmark-logo"; none when missing.
    static std::optional<QImage> loadLogoImage();

protected:
    void drawCover(QPainter& painter, const QRectF& rect) override;

private:
    double m_columnSpacing = 80;
    double m_rowSpacing = 78;
    int m_rows = 2;
    int m_columns = 3;
    double m_statsStartPositionX = 116;
    double m_statsStartPositionY = 412;
    double m_statsFontSize = 32;
    double m_statsDescFontSize = 11;
    double m_topGap = 100;
    double m_picBorderWidth = 10;
    double m_bottomLogoGap = 19;
    bool m_imageHidden = false;
    bool m_statsHidden = false;
    QStringList m_statsDescs;
    QStringList m_stats;
    QList<QRectF> m_statRects;
    QList<QRectF> m_statDescRects;
    std::optional<QImage> m_logoImage;
    std::array<Placement, 4> m_placements {};
    std::array<QRectF, 4> m_tiles {};
    QRectF m_imageBackingRect;
    std::optional<QMPDFCoverTextAttributes> m_statsAttributes;
    std::optional<QMPDFCoverTextAttributes> m_statsDescAttributes;
    QRectF m_barcodeRect;
    bool m_showBarcode = true;
};
