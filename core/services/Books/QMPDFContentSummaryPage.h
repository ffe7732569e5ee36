#pragma once
// The page that opens a month, or a whole document, in a PDF book or PDF of
// entries: a full-page map of the entries' places, or a plain colour where
// there is no map, under a block of white text at its foot: an optional
// title, five statistics in labelled columns and the most frequent cities.
// A page of its own, never numbered; the page before it is closed with its
// number.

#include "qmcoreservices_export.h"
#include "core/services/Books/QMSummaryPageMap.h"
#include "core/services/PDFContext/QMPDFContent.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QMBookStats;
class QMPDFContext;

class QMCORESERVICES_TESTING_EXPORT QMPDFContentSummaryPage final : public QMPDFContent {
public:
    // Set by the director, which reads it back.
    bool isMonthlySummary = false;
    std::shared_ptr<QMBookStats> stats;
    // Fills the page when there is no map image.
    QColor pageBackgroundColor = QColor(69, 192, 254);
    QColor entryPinColor = QColor(69, 192, 254);
    std::optional<QString> title;
    QList<QMLocationCoordinate2D> coordinates;
    // Page bleed in points; the drawing does not read it.
    double bleed = 0;
    static constexpr int mapHeightInPoints = 1280;
    static constexpr int maximumZoomLevel = 14;
    static constexpr int minimumZoomLevel = 2;

    // Where the map image comes from: none takes the service keys' settings;
    // a null client fetches over the network.
    std::optional<QMSummaryPageMapSettings> mapSettings;
    std::shared_ptr<QMHTTPClient> mapClient;

    // Without statistics and coordinates nothing is drawn and no page is
    // begun; otherwise the page is rendered.
    QMPDFStatus drawContent(QMPDFContext& context) const override;
    // Draws the page into `context` (blocking while the map is fetched).
    QMPDFStatus render(QMPDFContext& context) const;
    // The map image for the page's places, or none.
    std::optional<QImage> fetchMapImage(QMPDFContext& context) const;
    // The text block (and, over a map, the gradient beneath it).
    void drawCitiesAndStats(QMPDFContext& context, bool hasMap) const;

    // The word count as shown: as it is up to 999, else whole thousands + "k".
    static QString wordCountText(qint64 words);
};
