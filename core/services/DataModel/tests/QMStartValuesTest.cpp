// The values the core's objects start with before anything sets them: a
// wrong start value shows up far away (a layout 3 points off, a squad that
// searches the wrong folders first), so each family is checked here in one
// table against a freshly made object.
#include "core/entities/Attachments/Import/QMAttachmentContents.h"
#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"
#include "core/entities/Attachments/Video/QMVideoCoverGenerator.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/services/Books/QMBookStats.h"
#include "core/services/Books/QMPDFBackCover.h"
#include "core/services/Books/QMPDFFrontCover.h"
#include "core/services/Books/QMPDFFullCover.h"
#include "core/services/Books/QMPDFSpine.h"
#include "core/services/Books/QMPDFContentSummaryPage.h"
#include "core/services/Books/QMPDFContentTitlePage.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Diagnostics/QMDiagnosticsUploader.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/entities/EntryContext/QMPlaceSearchSquad.h"
#include "core/services/MediaRepair/QMMediaMatchmakerManager.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayoutAlgorithm.h"
#include "core/entities/ModelExtensions/QMStreakCalculator.h"
#include "core/sync/NetServices/Network/QMNetPollingManager.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/services/PDFContext/QMEditorMediaGroupLayout.h"
#include "core/services/PDFContext/QMPDFContextStyle.h"
#include "core/services/PDFContext/QMPDFPaper.h"
#include "core/entities/Places/Positioning/QMLocationManager.h"
#include "core/entities/Places/Geocoding/QMPlaceSearchClient.h"
#include "core/entities/Places/Positioning/QMVisitProcessor.h"
#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"
#include "core/entities/Templates/QMContentQueries.h"
#include "core/entities/TextLayout/QMLayoutManager.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/sync/WebRecords/Print/QMWebPrintPrice.h"
#include "core/sync/WebRecords/Account/QMWebReminder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

// Each row pairs a label with a value read from a fresh object and the value expected of it. Both
// are double, so lengths, font sizes and counts can share one table. Integer sources are wrapped
// in double() where a row is built, because brace initialization rejects an implicit conversion to
// double of an integer that is not a constant.
struct NumberRow {
    const char* name;
    double actual;
    double expected;
};

// Compares row by row with EXPECT, so one wrong value doesn't hide the rest of the table.
void expectRows(const std::vector<NumberRow>& rows)
{
    // A failure is reported at the line inside this loop, whichever table it came from, so the
    // streamed name is what identifies the bad row. The double comparison allows a few units in
    // the last place rather than demanding identical bits.
    for (const NumberRow& row : rows)
        EXPECT_DOUBLE_EQ(row.actual, row.expected) << row.name;
}

} // namespace

// Metadata must be present in a default-made document, before anything is parsed or assigned.
TEST(QMStartValuesTest, body_document_and_finders)
{
    const QMRichTextJSONDocument document;
    // ASSERT rather than EXPECT: the lines below dereference meta, which must not happen on an
    // empty optional.
    ASSERT_TRUE(document.meta.has_value());
    EXPECT_EQ(document.meta->version, 1);
    EXPECT_EQ(document.meta->smallLinesRemoved, true);
    // The creation record is an optional inside meta, so it needs its own stop before its fields
    // are read.
    ASSERT_TRUE(document.meta->created.has_value());
    // Platform and version are compared with what the product info functions return, not with
    // literals, so a new build number or another bundle needs no change here.
    EXPECT_EQ(document.meta->created->platform, QMProductBundleIdentifier());
    EXPECT_EQ(document.meta->created->version, QMProductBuildNumberAsInteger());

    EXPECT_TRUE(QMEmbeddedURLFinder().returnExternalVideoAudioAsPreviewType());
}

// Static defaults and values held by fresh instances go into the same table, with the flags and
// sets that don't fit a number checked after it.
TEST(QMStartValuesTest, services_media_and_layout_numbers)
{
    QMMarkdownToAttributedStringRenderer renderer;
    QMEditorMediaGroupLayout mediaGroup;
    // The margin is read twice: here from the static default, and below through an instance. An
    // instance that started from some other margin than 10 above and 10 below would fail even if
    // the static default stayed right.
    const QMEdgeInsets margin = QMLayoutManager::defaultEmbeddedContentMargin();
    QMLayoutManager layoutManager;
    // The first row's limit is 10 * 1024 * 1024 = 10485760, so it counts in binary steps, not
    // 10000000.
    expectRows({
        { "QMDiagnosticsUploader.maximumFileSize", QMDiagnosticsUploader::maximumFileSize, 10485760.0 },
        { "QMMediaMatchmakerManager.batchSize", double(QMMediaMatchmakerManager::batchSize), 5 },
        { "QMVideoCoverGenerator concurrent covers", double(QMVideoCoverGenerator::maxConcurrentCovers), 4 },
        { "QMEditorMediaGroupLayout.interItemSpacing", mediaGroup.interItemSpacing, 1.0 },
        { "defaultEmbeddedContentMargin.top", margin.top, 10.0 },
        { "defaultEmbeddedContentMargin.left", margin.left, 0.0 },
        { "defaultEmbeddedContentMargin.bottom", margin.bottom, 10.0 },
        { "defaultEmbeddedContentMargin.right", margin.right, 0.0 },
        { "QMLayoutManager.embeddedContentMargin.top", layoutManager.embeddedContentMargin().top, 10.0 },
        { "QMLayoutManager.embeddedContentMargin.bottom", layoutManager.embeddedContentMargin().bottom, 10.0 },
        { "maxLengthForFirstLineAsHeader", double(renderer.maxLengthForFirstLineAsHeader()), 100 },
        { "defaultParagraphStyle tab interval",
            QMMarkdownToAttributedStringRenderer::defaultParagraphStyle().defaultTabInterval, 40.0 },
    });
    // The style brings no explicit tab stops; the interval of 40 in the table is the tab setting
    // it does carry.
    EXPECT_TRUE(QMMarkdownToAttributedStringRenderer::defaultParagraphStyle().tabStops.isEmpty());
    EXPECT_TRUE(renderer.shouldRemoveSmallLines());
    EXPECT_TRUE(renderer.includesImages());
    EXPECT_TRUE(QMRichLayoutManager().needSyncTextControls());

    // The test creates no file at this path, and only the type is asked for, so making the
    // contents has to work from the URL alone.
    const auto video
        = QMAttachmentVideoAssetContents::make(QUrl::fromLocalFile(QStringLiteral("/tmp/start-values.mov")));
    EXPECT_EQ(video->type(), QMAttachmentType::video);
    EXPECT_TRUE(QMVideoAutoplayManager().shouldAutoplay());

    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. As sets, the order of the characters doesn't matter.
    EXPECT_EQ(QMEditorRichAutoStyler::triggeringCharacters(), (QSet<QString> { ".", " ", "\n" }));
    // Space and newline are in both sets, the period only in the triggering one. Adding a trigger
    // character therefore raises the question of whether it belongs here too.
    EXPECT_EQ(QMEditorRichAutoStyler::mustNotHaveBeforeTrigger(), (QSet<QString> { " ", "\n" }));
}

// These objects need a context or a collaborator to be built, so the test supplies the least that
// lets them start.
TEST(QMStartValuesTest, places_and_entry_context)
{
    // Declared before the squad, which is given its main context: locals are destroyed in reverse
    // order, so the squad goes first and the context outlives it.
    QMTestStore store;
    // The client points at the local machine and the location callback ignores the block it is
    // handed, so no place service and no real position feed into the start values.
    const auto squad = QMPlaceSearchSquad::create(store.mainContext(),
        std::make_shared<QMPlaceSearchClient>(QUrl(QStringLiteral("http://127.0.0.1:9"))),
        [](QMLocationManager::LocationBlock) {});
    EXPECT_DOUBLE_EQ(squad->searchRadius, 25.0);
    EXPECT_EQ(squad->searchProvider, QMPlaceSearchProvider::appleMaps);
    // A list comparison, so the order is checked as well as the members: currentPlace has to come
    // first and searchedPlaces last. Swapping two folders fails although the same five are
    // present.
    EXPECT_EQ(squad->briefcaseFolders,
        (QList<QMPlaceSearchFolder> { QMPlaceSearchFolder::currentPlace, QMPlaceSearchFolder::searchedSavedPlaces,
            QMPlaceSearchFolder::nearbyVenues, QMPlaceSearchFolder::nearbySavedPlaces,
            QMPlaceSearchFolder::searchedPlaces }));

    EXPECT_TRUE(QMVisitProcessor(store.mainContext()).waitForReverseGeo());

    // Two days made from identical arguments, so a difference between their ids can only come from
    // construction itself.
    const StreakDay first(std::nullopt, false);
    const StreakDay second(std::nullopt, false);
    // Anchored at both ends and limited to upper case, in groups of 8, 4, 4, 4 and 12 digits.
    // QUuid::toString gives lower case, so an id taken straight from it would fail here as soon as
    // it held a letter.
    static const QRegularExpression upperUUID(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(upperUUID.match(first.id).hasMatch()) << first.id.toStdString();
    // The pattern alone would accept one constant id shared by all days; this rules that out.
    EXPECT_NE(first.id, second.id);
}

// Everything here is default-made, with no account and no request sent, so the values are those
// seen before the first poll or status update.
TEST(QMStartValuesTest, network_services_and_web_records)
{
    // Being const, the manager can only be read through const members, so reading the interval
    // can't be what sets it.
    const QMNetPollingManager polling;
    EXPECT_EQ(polling.pollInterval(), QMNetPollingInterval::short_);

    const QMNetServicesStatus status;
    using Kind = QMNetServicesStatusValue::Kind;
    // The status starts as unknown while the three counters below start at a definite 0: nothing
    // is queued, but nothing is claimed about the account either.
    EXPECT_EQ(status.statusForCurrentAccount().kind(), Kind::unknown);
    EXPECT_EQ(status.entryUploadCount(), 0);
    EXPECT_EQ(status.mediaUploadCount(), 0);
    EXPECT_EQ(status.mediaDownloadCount(), 0);

    EXPECT_TRUE(QMWebReminder().enabled);
}

namespace {

// The least a layout algorithm needs to be constructed: an empty view at the origin with zero
// sections and therefore no items. Rows read from the algorithm then show its own defaults, with
// no influence from content. Being final and stateless, one instance serves the whole test.
struct NoColumnsDelegate final : QMFlowingColumnsLayoutAlgorithmDelegate {
    QPointF contentOffset() const override { return {}; }
    QRectF collectionViewBounds() const override { return {}; }
    qint64 numberOfSections() const override { return 0; }
    qint64 numberOfItemsInSection(qint64) const override { return 0; }
    double itemHeightForIndexPath(const QMIndexPath&, double) override { return 0; }
};

} // namespace

// Covers the limits, paper, summary page, title page and column layout, then the names of the
// template queries.
TEST(QMStartValuesTest, books_pdf_and_flowing_columns)
{
    const QMPDFContextLimits limits;
    EXPECT_TRUE(limits.useProbe);
    // No limit is expressed as an empty optional. A start value of 0 would be a real number of
    // pages, so both bounds must be absent rather than zero.
    EXPECT_FALSE(limits.softMaxPage.has_value());
    EXPECT_FALSE(limits.hardMaxPage.has_value());

    // The size is in points at 72 to the inch: 612 / 72 = 8.5 and 792 / 72 = 11, a US Letter
    // sheet. The paper rows in the table are the values expected for this sheet; another size may
    // need other numbers.
    const QMPDFPaper paper(QSizeF(612, 792));
    const QMPDFContentSummaryPage summary;
    // Must be declared before the algorithm, which receives its address, so that it is destroyed
    // after it.
    NoColumnsDelegate delegate;
    const QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 800);
    // The layout and the algorithm each report a header row height and a maximum column width.
    // Both pairs are in the table with the same 38 and 415, so changing the number on one side
    // only is caught.
    const QMFlowingColumnsLayout columns;
    expectRows({
        { "QMPDFContextStyle.maxItemHeight", QMPDFContextStyle().maxItemHeight, 550.0 },
        { "QMPDFPaper.smallerMaxRowHeight", paper.smallerMaxRowHeight(), 270.0 },
        { "QMPDFPaper.largerMaxRowHeight", paper.largerMaxRowHeight(), 370.0 },
        { "QMPDFPaper.baseMargins.top", paper.baseMargins().top, 27.0 },
        { "QMPDFPaper.baseMargins.left", paper.baseMargins().left, 64.0 },
        { "QMPDFPaper.baseMargins.bottom", paper.baseMargins().bottom, 27.0 },
        { "QMPDFPaper.baseMargins.right", paper.baseMargins().right, 64.0 },
        { "QMPDFPaper.textMargin", paper.textMargin(), 18.0 },
        { "QMPDFPaper.innerMarginShift", paper.innerMarginShift(), 13.0 },
        { "QMBookStats.approximatePageHeight", QMBookStats::approximatePageHeight, 506.0 },
        { "QMBookStats.approximateEntryHeadersPerPage", double(QMBookStats::approximateEntryHeadersPerPage), 22 },
        { "QMBookStats.approximatePhotosPerPage", double(QMBookStats::approximatePhotosPerPage), 1 },
        { "QMBookStats.basePages", double(QMBookStats::basePages), 3 },
        { "QMPDFContentSummaryPage.mapHeightInPoints", double(QMPDFContentSummaryPage::mapHeightInPoints), 1280 },
        { "QMPDFContentSummaryPage.maximumZoomLevel", double(QMPDFContentSummaryPage::maximumZoomLevel), 14 },
        { "QMPDFContentSummaryPage.minimumZoomLevel", double(QMPDFContentSummaryPage::minimumZoomLevel), 2 },
        { "QMFlowingColumnsLayout.headerRowHeight", columns.headerRowHeight(), 38.0 },
        { "QMFlowingColumnsLayout.maxColumnWidth", columns.maxColumnWidth(), 415.0 },
        { "QMFlowingColumnsLayoutAlgorithm.headerRowHeight", algorithm.headerRowHeight(), 38.0 },
        { "QMFlowingColumnsLayoutAlgorithm.maxColumnWidth", algorithm.maxColumnWidth(), 415.0 },
        { "QMFlowingColumnsLayoutAlgorithm.itemSpacing", algorithm.itemSpacing(), 10.0 },
        { "QMFlowingColumnsLayoutAlgorithm.estimatedHeight", algorithm.estimatedHeight(), 300.0 },
        { "QMFlowingColumnsLayoutAlgorithm.horizontalPadding", algorithm.horizontalPadding(), 16.0 },
    });
    EXPECT_EQ(summary.entryPinColor, QColor(69, 192, 254));
    // Compared with the pin colour instead of a second literal, so the background is held to 69,
    // 192, 254 as well and the two can't drift apart unnoticed.
    EXPECT_EQ(summary.pageBackgroundColor, summary.entryPinColor);

    const QMPDFContentTitlePage title;
    EXPECT_EQ(title.bookDescription, QStringLiteral("Quillmark Book"));
    EXPECT_EQ(title.bookVersionNumber, QStringLiteral("Presswick 1.0"));
    // Only presence is required, so the address itself can change without touching this test.
    EXPECT_FALSE(title.website.isEmpty());

    // Operation names are static and compared exactly, since they are strings that no compiler
    // checks against the class.
    EXPECT_EQ(AllTemplatesQuery::operationName(), QStringLiteral("AllTemplates"));
    EXPECT_EQ(PromptForDateQuery::operationName(), QStringLiteral("PromptForDate"));
    // The name ends in a capital ID although the class is spelled with Id, so it can't be derived
    // from the class name.
    EXPECT_EQ(PromptForIdQuery::operationName(), QStringLiteral("PromptForID"));
    EXPECT_EQ(PromptsAfterDateQuery::operationName(), QStringLiteral("PromptsAfterDate"));
}

// The cover objects start with sample content as well as measures, so a cover can be laid out
// before a real book is set.
TEST(QMStartValuesTest, book_covers_and_print_prices)
{
    const QMPDFBackCover back;
    const QMPDFFrontCover front;
    const QMPDFFullCover full;
    const QMPDFSpine spine;
    // The back cover's 2 rows and 3 columns give 2 * 3 = 6 cells, the length of the two lists
    // checked below. A change to the grid has to be matched by those lists.
    expectRows({
        { "QMPDFBackCover.columnSpacing", back.columnSpacing(), 80.0 },
        { "QMPDFBackCover.rowSpacing", back.rowSpacing(), 78.0 },
        { "QMPDFBackCover.rows", double(back.rows()), 2 },
        { "QMPDFBackCover.columns", double(back.columns()), 3 },
        { "QMPDFBackCover.statsStartPositionX", back.statsStartPositionX(), 116.0 },
        { "QMPDFBackCover.statsStartPositionY", back.statsStartPositionY(), 412.0 },
        { "QMPDFBackCover.statsFontSize", back.statsFontSize(), 32.0 },
        { "QMPDFBackCover.statsDescFontSize", back.statsDescFontSize(), 11.0 },
        { "QMPDFBackCover.topGap", back.topGap(), 100.0 },
        { "QMPDFBackCover.picBorderWidth", back.picBorderWidth(), 10.0 },
        { "QMPDFBackCover.bottomLogoGap", back.bottomLogoGap(), 19.0 },
        { "QMPDFFrontCover.titleFontSize", front.titleFontSize(), 48.0 },
        { "QMPDFFrontCover.subtitleFontSize", front.subtitleFontSize(), 11.0 },
        { "QMPDFFrontCover.authorFontSize", front.authorFontSize(), 10.0 },
        { "QMPDFFrontCover.imageScale", front.imageScale(), 1.0 },
        { "QMPDFFrontCover.topGap", front.topGap(), 100.0 },
        { "QMPDFFrontCover.titleGap", front.titleGap(), 10.0 },
        { "QMPDFFrontCover.authorGap", front.authorGap(), 30.0 },
        { "QMPDFFrontCover.horizontalMargin", front.horizontalMargin(), 45.0 },
        { "QMPDFFrontCover.verticalMargin", front.verticalMargin(), 45.0 },
        { "QMPDFFrontCover.picBorderWidth", front.picBorderWidth(), 10.0 },
        { "QMPDFFrontCover.frontGapSize", front.frontGapSize(), 12.0 },
        { "QMPDFFullCover.frontCoverWidth", full.frontCoverWidth(), 396.0 },
        { "QMPDFFullCover.backCoverWidth", full.backCoverWidth(), 396.0 },
        { "QMPDFSpine.fontSize", spine.fontSize(), 14.0 },
        { "QMPDFSpine.titleGap", spine.titleGap(), 20.0 },
    });
    EXPECT_EQ(back.statsDescs(), (QStringList { "ENTRIES", "DAYS", "PHOTOS", "STATES", "CITIES", "JOURNAL" }));
    // Runs parallel to the descriptions above, six entries each: 429 stands at the index of
    // ENTRIES, 12 at STATES and ONE at JOURNAL. The values are strings, which is how a word can
    // stand among the numbers.
    EXPECT_EQ(back.stats(), (QStringList { "429", "429", "429", "12", "55", "ONE" }));
    EXPECT_TRUE(back.showBarcode());
    EXPECT_TRUE(back.logoImage().has_value());
    EXPECT_TRUE(full.showBarcode());
    // A null rectangle has width and height 0: the full cover already owns a front cover, but
    // hasn't given it a place yet.
    EXPECT_TRUE(full.frontCover().frame().isNull());
    EXPECT_EQ(spine.spineImagePosition(), QMPDFSpineImagePosition::Preview);
    EXPECT_TRUE(spine.bookmarkImage().has_value());
    EXPECT_TRUE(spine.smallBookmarkImage().has_value());
    // In decimal this is 68, 192, 255, one step away from the summary page's 69, 192, 254 in red
    // and blue. They are two separate colours; don't merge them into one constant.
    EXPECT_EQ(front.color(), QColor::fromRgb(0x44, 0xC0, 0xFF));
    EXPECT_EQ(front.style(), QMPDFCoverStyle::Default);
    // keys() is compared as a list, so a field that is added, dropped or returned in another order
    // fails.
    EXPECT_EQ(front.viewRects().keys(),
        (QList<QMPDFCoverField> {
            QMPDFCoverField::Title, QMPDFCoverField::Subtitle, QMPDFCoverField::Author, QMPDFCoverField::Blurb }));
    // Both maps must have the same fields, so a lookup by field that succeeds in one succeeds in
    // the other.
    EXPECT_EQ(front.maxViewRects().keys(), front.viewRects().keys());

    // A fresh quote reads as zero owed, not as unknown.
    const QMWebPrintPrice price;
    // An empty optional is unequal to an optional holding 0, so an amount left unset fails here.
    // Comparing value_or(0) instead would lose that difference.
    for (const auto& amount :
        { price.total, price.salesTax, price.discountedSubtotal, price.discountedShipping, price.discountedSalesTax })
        EXPECT_EQ(amount, std::optional<qint64>(0));
}
