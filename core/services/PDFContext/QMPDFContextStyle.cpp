// The PDF drawing style: its default, the font or system font, and the largest multi-item row
// height.
#include "core/services/PDFContext/QMPDFContextStyle.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/services/PDFContext/QMPDFContent.h"
#include "core/services/PDFContext/QMPDFPaper.h"
#include "core/services/PDFContext/QMPDFPrefs.h"

// Copies each preference into a new value, so later preference changes do not affect styles
// already made. A switch not copied here keeps the default from its declaration, as limits,
// contentCustomizer and maxItemHeight do.
QMPDFContextStyle QMPDFContextStyle::defaultStyle()
{
    const QMPDFPrefs& prefs = QMPDFPrefs::shared();
    QMPDFContextStyle style;
    style.fitMorePhotosOnPage = prefs.fitMorePhotosOnPage();
    style.useText = prefs.useText();
    style.usePhotos = prefs.usePhotos();
    style.useVideos = prefs.useVideos();
    style.useAudios = prefs.useAudios();
    style.usePDFs = prefs.usePDFs();
    style.useDate = prefs.useDate();
    style.useTime = prefs.useTime();
    style.useLocation = prefs.useLocation();
    style.useTags = prefs.useTags();
    style.useJournal = prefs.useJournal();
    style.useWeather = prefs.useWeather();
    style.usePageNumbers = prefs.usePageNumbers();
    style.useCoverPage = prefs.useCoverPage();
    style.useMonthSummaryStats = prefs.useMonthSummaryStats();
    style.useMaps = prefs.useMaps();
    style.useInnerMargin = prefs.useInnerMargin();
    style.paper = QMPDFPageSetup::ofPaper(*prefs.paper());
    style.font = prefs.font();
    return style;
}

// The preferred size applies only to the fallback; a font set in the style keeps its own size.
QFont QMPDFContextStyle::fontOrSystemFont() const
{
    return font ? *font : systemFontOfSize(QMPDFPrefs::shared().fontSizeOrSystemSize());
}

// Both heights come from the style's own paper, so replacing the paper changes the result even
// when the switch stays the same.
double QMPDFContextStyle::maxMultiItemRowHeight() const
{
    return fitMorePhotosOnPage ? paper.smallerMaxRowHeight : paper.largerMaxRowHeight;
}
