// The summary page: the map or plain colour, the title, five labelled statistics and the most
// frequent cities.
#include "core/services/Books/QMPDFContentSummaryPage.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/services/Books/QMBookPageFont.h"
#include "core/services/Books/QMBookStats.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFLogIndent.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

namespace attr = platform::AttributeName;

// The painter of the context's open page; none in a measuring context.
QPainter* summaryPagePainter(QMPDFContext& context)
{
    // Tested first so that a measuring pass never asks for a graphics context. A failed request
    // gives null as well, so callers must check the result.
    if (!context.state().renderIntoContext)
        return nullptr;
    QMPDFGraphicsContext* graphics = nullptr;
    if (!context.graphicsContext(&graphics).ok() || !graphics)
        return nullptr;
    return graphics->painter();
}

QString summaryLabel(const char* key, const char* comment)
{
    return QMCoreLocalizedString(QString::fromLatin1(key), QString::fromLatin1(comment));
}

// Darkens the foot of a map so that the white text stays readable.
void drawGradient(QPainter& painter, QSizeF page)
{
    // Runs from fully transparent at 55% of the height to alpha 166 at the foot: on a page 800
    // high it starts at 440 and fills the remaining 360.
    QLinearGradient gradient(QPointF(0, page.height() * 0.55), QPointF(0, page.height()));
    gradient.setColorAt(0, QColor(0, 0, 0, 0));
    gradient.setColorAt(1, QColor(0, 0, 0, 166));
    painter.fillRect(QRectF(0, page.height() * 0.55, page.width(), page.height() * 0.45), gradient);
}

} // namespace

// Integer division cuts off and does not round: 1999 becomes "1k" and 1250000 becomes "1250k".
QString QMPDFContentSummaryPage::wordCountText(qint64 words)
{
    if (words <= 999)
        return QString::number(words);
    return QString::number(words / 1000) + QLatin1Char('k');
}

// Either one is enough for a page: coordinates without statistics still give a background, and
// drawCitiesAndStats then leaves out the text.
QMPDFStatus QMPDFContentSummaryPage::drawContent(QMPDFContext& context) const
{
    if (!stats && coordinates.isEmpty())
        return {};
    return render(context);
}

std::optional<QImage> QMPDFContentSummaryPage::fetchMapImage(QMPDFContext& context) const
{
    // A measuring pass counts pages only; the map does not change them.
    if (!context.state().renderIntoContext)
        return std::nullopt;
    QMSummaryPageMap::Page page;
    page.coordinates = coordinates;
    page.entryPinColor = entryPinColor;
    page.mapHeightInPoints = mapHeightInPoints;
    page.maximumZoomLevel = maximumZoomLevel;
    page.minimumZoomLevel = minimumZoomLevel;
    const QMPDFContextStyle& style = context.style();
    // value_or evaluates its argument first, so the service keys are read even when mapSettings is
    // set. The logger holds `context` by reference, which is fine because the map object ends with
    // this call.
    const QMSummaryPageMap map(page, style.paper.size, style.useMaps,
        mapSettings.value_or(QMSummaryPageMapSettings::fromServiceKeys()), mapClient,
        [&context](const QString& message) { context.debugLog(message); });
    return map.fetchMapImage();
}

QMPDFStatus QMPDFContentSummaryPage::render(QMPDFContext& context) const
{
    context.debugLog(QStringLiteral("Rendering Summary Page"));
    // The page before must be closed before a new one is begun; a failure in any of these steps
    // returns before anything is fetched or drawn.
    if (QMPDFStatus ended = context.endPage(true); !ended.ok())
        return ended;
    if (QMPDFStatus begun = context.startNewPageIfNeeded(); !begun.ok())
        return begun;
    const QMPDFLogIndent indent(context);
    if (QMPDFStatus begun = context.startNewPageIfNeeded(); !begun.ok())
        return begun;

    context.debugLog(QStringLiteral("Fetching Map from API"));
    const std::optional<QImage> image = fetchMapImage(context);
    const QSizeF size = context.style().paper.size;
    const QRectF pageRect(QPointF(0, 0), size);
    // The background goes down first because the gradient and text are painted over it. An image
    // is scaled to fill the whole page rectangle. In a measuring pass there is no painter and this
    // step is skipped.
    if (QPainter* painter = summaryPagePainter(context)) {
        painter->save();
        if (image)
            painter->drawImage(pageRect, *image);
        else
            painter->fillRect(pageRect, pageBackgroundColor);
        painter->restore();
    }
    // Also logged in a measuring pass, where fetchMapImage returns none without trying.
    if (!image)
        context.debugLog(QStringLiteral("Map could not be generated, drawing background color (%1).")
                             .arg(hexString(pageBackgroundColor)));

    context.debugLog(QStringLiteral("Drawing Cities + Stats"));
    drawCitiesAndStats(context, image.has_value());
    return context.endPage(false);
}

// Builds one attributed string of title, labels, values and cities, measures it and draws it as a
// single block. It also runs in a measuring pass, where only the gradient is left out.
void QMPDFContentSummaryPage::drawCitiesAndStats(QMPDFContext& context, bool hasMap) const
{
    if (!stats) {
        context.debugLog(QStringLiteral("Skipped stats because I don't have stats object."));
        return;
    }
    const double columnWidth = context.textColumnWidth();
    // Tab positions are laid out for a column 448 wide and shrink or grow with the real one: a
    // width of 224 gives 0.5, so the five stops fall at 42.5, 85, 127.5, 170 and 212.5.
    const double scale = columnWidth / 448;
    context.debugLog(QStringLiteral("Tab Scale Factor ") + QString::number(scale));

    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Right;
    style.lineSpacing = 0;
    style.paragraphSpacing = 0;
    style.paragraphSpacingBefore = 0;
    for (int i = 1; i <= 5; ++i)
        style.tabStops.append(platform::TextTab { platform::TextAlignment::Right, i * 85 * scale });

    // The paragraph style is copied into the QVariant, so later changes to `style` do not reach
    // text that has already been appended.
    const auto row = [](double size, const platform::ParagraphStyle& paragraph) {
        return platform::TextAttributes { { attr::foregroundColor, QVariant::fromValue(QColor(Qt::white)) },
            { attr::font, QVariant::fromValue(bookPageFont(QStringLiteral("Tungsten-Medium"), size)) },
            { attr::paragraphStyle, QVariant::fromValue(paragraph) } };
    };
    // Taken before the title changes `style`, so the label row does not inherit the title's line
    // height limit of 38 and spacing of 10.
    const platform::ParagraphStyle baseCopy = style;
    platform::MutableAttributedString text;
    if (title) {
        style.maximumLineHeight = 38;
        style.paragraphSpacing = 10;
        text.append(platform::AttributedString(*title + QLatin1Char('\n'), row(36, style)));
    }
    const QStringList labels { summaryLabel("ENTRIES", "In reference to the number of journal entries"),
        summaryLabel("DAYS", "In reference to the number of days that a person has journal entries created on."),
        summaryLabel("PHOTOS", "In reference to the number of photos."),
        summaryLabel(
            "CITIES", "In reference to the number of cities where journal entries take place or were created at."),
        summaryLabel("WORDS", "In reference to the number of words in a journal") };
    // The leading tab moves the first label to the first stop, so five labels use exactly the five
    // stops. The values below repeat this pattern, and both lists must keep the same order.
    text.append(platform::AttributedString(
        QLatin1Char('\t') + labels.join(QLatin1Char('\t')) + QLatin1Char('\n'), row(11, baseCopy)));

    // Set again here because the title branch, which sets the same numbers, is skipped when there
    // is no title.
    style.maximumLineHeight = 38;
    style.paragraphSpacing = 10;
    const platform::ParagraphStyle valuesStyle = style;
    const QStringList values { QString::number(stats->entryCount()), QString::number(stats->dayCount()),
        QString::number(stats->photoCount()), QString::number(stats->cityCount()), wordCountText(stats->wordCount()) };
    QStringList spaced;
    for (const QString& value : values)
        spaced.append(QLatin1Char(' ') + value);
    text.append(platform::AttributedString(QLatin1Char('\t') + spaced.join(QLatin1Char('\t')), row(36, valuesStyle)));

    const QString cities = stats->commonCityNames().join(QStringLiteral(", ")).toUpper();
    if (!cities.isEmpty()) {
        // Ends the values row only when cities follow; without them the block has no trailing
        // newline to affect the measured height.
        text.append(platform::AttributedString(QStringLiteral("\n"), row(36, valuesStyle)));
        style.maximumLineHeight = 12;
        style.paragraphSpacing = 0;
        text.append(platform::AttributedString(
            summaryLabel("TOP LOCATIONS", "In reference to the locations where a user journaled at the most.")
                + QLatin1Char('\n'),
            row(11, style)));
        // The heading is 11-point under a limit of 12; the 22-point city names need a higher one.
        style.maximumLineHeight = 25;
        text.append(platform::AttributedString(cities, row(22, style)));
    }

    // Must come before drawString, or the gradient would darken the white text as well as the map.
    // The plain background colour gets none.
    if (hasMap) {
        if (QPainter* painter = summaryPagePainter(context)) {
            painter->save();
            drawGradient(*painter, context.style().paper.size);
            painter->restore();
        }
    }
    // The block is placed by its measured height: a bottom margin of 36, an inset of 10 and a
    // height of 150 give y = 196. Any change to the text has to come before this measurement.
    // Missing inner insets count as 0.
    const double height = context.measuredStringHeight(text, context.textColumnLeft());
    const double bottomInset = context.innerMarginInsets() ? context.innerMarginInsets()->bottom : 0;
    context.drawString(text, QPointF(-1, context.style().paper.baseMargins.bottom + bottomInset + height), false);
}
