#pragma once
// The drawing style every queued PDF item carries a copy of: the content
// switches, the page limits, the paper and the font, plus a few layout
// maxima.

#include "qmcoreservices_export.h"
#include "core/services/PDFContext/QMPDFPageSetup.h"

#include <QFont>

#include <functional>
#include <memory>
#include <optional>

class QMPDFContext;
struct QMPDFQueuedContent;

// Page limits. The hard limit is the largest page count the document may
// reach; the soft limit is where it should end unless everything still
// queued fits under the hard limit. A missing limit is never reached.
struct QMPDFContextLimits {
    std::optional<int> softMaxPage;
    std::optional<int> hardMaxPage;
    // Measure items in a probe context before rendering them.
    bool useProbe = true;

    bool operator==(const QMPDFContextLimits& other) const = default;
};

struct QMCORESERVICES_EXPORT QMPDFContextStyle {
    // May replace an item just before it runs; null keeps the item.
    using ContentCustomizer
        = std::function<std::optional<QMPDFQueuedContent>(const QMPDFQueuedContent& queued, QMPDFContext& context)>;

    QMPDFContextLimits limits;
    bool fitMorePhotosOnPage = false;
    bool useText = true;
    bool usePhotos = true;
    bool useVideos = true;
    bool useAudios = true;
    bool usePDFs = true;
    bool useDate = true;
    bool useTime = true;
    bool useLocation = true;
    bool useTags = true;
    bool useJournal = true;
    bool useWeather = true;
    bool usePageNumbers = true;
    bool useCoverPage = true;
    bool useMonthSummaryStats = true;
    bool useMaps = true;
    // Moves the text column by the paper's innerMarginShift away from the
    // binding on odd and even pages.
    bool useInnerMargin = false;
    QMPDFPageSetup paper;
    std::optional<QFont> font;
    ContentCustomizer contentCustomizer;
    double maxItemHeight = 550;

    // The switches and paper of the shared PDF preferences, no limits but
    // probing on; read afresh on every call.
    static QMPDFContextStyle defaultStyle();

    // `font`, else the system font of the preferences' fontSizeOrSystemSize.
    QFont fontOrSystemFont() const;
    // The paper's smaller row height when fitting more photos, else its larger.
    double maxMultiItemRowHeight() const;
};
