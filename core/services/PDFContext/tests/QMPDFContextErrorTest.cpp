// PDF errors' equality, preference fallbacks, the default style's paper, row heights, the debug log
// and progress credit.
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFPaper.h"
#include "core/services/PDFContext/QMPDFPrefs.h"
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"

#include <gtest/gtest.h>

using Error = QMPDFContextError;

// The two sides of a table row are built separately, so a match has to come from the kind and the
// payload, not from object identity. The same text under cgContext and dataConsumer stays unequal
// because the kind counts too.
TEST(QMPDFContextError, equality_follows_case_and_payload)
{
    // First child of several multipleErrors rows. { inner } against { inner, inner } differs in
    // length alone, so a comparison that stopped at the end of the shorter list would call them
    // equal.
    const Error inner = Error::cgContext(QStringLiteral("x"));
    struct Case {
        Error a;
        Error b;
        bool equal;
    };
    const Case cases[] = {
        { Error::cgContext(QStringLiteral("same")), Error::cgContext(QStringLiteral("same")), true },
        { Error::cgContext(QStringLiteral("one")), Error::cgContext(QStringLiteral("two")), false },
        { Error::cgContext(QStringLiteral("same")), Error::dataConsumer(QStringLiteral("same")), false },
        { Error::appendEntry(QStringLiteral("a")), Error::appendEntry(QStringLiteral("a")), true },
        { Error::limitsReached(), Error::limitsReached(), true },
        { Error::limitsReached(), Error::limitsBreached(), false },
        { Error::multipleErrors({ inner, Error::cancelled() }), Error::multipleErrors({ inner, Error::cancelled() }),
            true },
        { Error::multipleErrors({ inner }), Error::multipleErrors({ inner, inner }), false },
        { Error::multipleErrors({ Error::cancelled() }), Error::multipleErrors({ Error::noDataModel() }), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.description().toStdString() << " vs " << c.b.description().toStdString();

    // Wraps a foreign QMError. A multipleErrors list that holds such an error is unequal even to a
    // list built from the same object, so == cannot be used to find one again.
    const Error unknown = Error::unknown(QMError::fromRecord(QStringLiteral("D"), 3));
    EXPECT_FALSE(unknown == unknown) << "unknown equals nothing, itself included";
    EXPECT_FALSE(Error::multipleErrors({ unknown }) == Error::multipleErrors({ unknown }));
    // Conversion keeps the wrapped error as the underlying one, while a kind without payload is
    // matched by domain and kind.
    EXPECT_TRUE(unknown.asError().underlyingError().has_value());
    EXPECT_TRUE(Error::limitsBreached().asError().is(QMPDFContextErrorDomain, Error::Kind::limitsBreached));
}

TEST(QMPDFPrefs, font_size_and_font_name_fall_back)
{
    // The preferences are one shared object, so changes made here would reach later tests in the
    // process. The restoring calls at the end run even after a failed EXPECT, which does not leave
    // the function.
    QMPDFPrefs& prefs = QMPDFPrefs::shared();
    const double savedSize = prefs.fontSize();
    const QString savedName = prefs.fontName();
    // A stored size of 1 still gives the system size while 1.5 is taken as it stands, so the
    // cut-off is not at 0.
    const struct {
        double stored;
        double expected;
    } sizes[] = { { 0, QMPDFPrefs::systemFontSize }, { 1, QMPDFPrefs::systemFontSize }, { 1.5, 1.5 }, { 16, 16 } };
    for (const auto& size : sizes) {
        prefs.setFontSize(size.stored);
        EXPECT_DOUBLE_EQ(prefs.fontSizeOrSystemSize(), size.expected) << size.stored;
    }
    // A null name gives no font rather than a substitute, and the default style passes that
    // absence on.
    prefs.setFontName(QString());
    EXPECT_FALSE(prefs.font().has_value());
    EXPECT_FALSE(QMPDFContextStyle::defaultStyle().font.has_value());
    prefs.setUsePageNumbers(false);
    EXPECT_FALSE(QMPDFContextStyle::defaultStyle().usePageNumbers)
        << "the default style reads the preferences each time";
    prefs.setUsePageNumbers(true);
    EXPECT_TRUE(QMPDFContextStyle::defaultStyle().usePageNumbers);
    prefs.setFontSize(savedSize);
    prefs.setFontName(savedName);
}

TEST(QMPDFPrefs, the_default_style_takes_the_stored_paper_of_the_catalogue)
{
    QMPDFPrefs& prefs = QMPDFPrefs::shared();
    const QString savedID = prefs.paperID();
    // The rows below pick papers by position, so reordering the catalogue breaks them. Index 1 is
    // the one with 30 in its margins where the others have 64.
    const auto& papers = QMPDFPaper::defaultPapers();
    // The expected paper is compared by address: prefs.paper() has to hand out the very object,
    // and an equal copy would fail. A null ID and IDs that match nothing in the catalogue both end
    // at the default paper, 612 x 792.
    const struct {
        QString stored;
        const QMPDFPaper* expected;
        QSizeF size;
        QMEdgeInsets margins;
    } cases[] = {
        { QString(), QMPDFPaper::defaultPaper().get(), { 612, 792 }, { 27, 64, 27, 64 } },
        { QStringLiteral("396.0pt x 612.0pt"), papers[1].get(), { 396, 612 }, { 27, 30, 27, 30 } },
        { QStringLiteral("598.0pt x 842.0pt"), papers[2].get(), { 598, 842 }, { 27, 64, 27, 64 } },
        { QStringLiteral("612.0pt x 792.0pt"), papers[0].get(), { 612, 792 }, { 27, 64, 27, 64 } },
        // Outside the catalogue: the book paper and an unknown one.
        { QStringLiteral("5.5 x 8.5 - book"), QMPDFPaper::defaultPaper().get(), { 612, 792 }, { 27, 64, 27, 64 } },
        { QStringLiteral("A5"), QMPDFPaper::defaultPaper().get(), { 612, 792 }, { 27, 64, 27, 64 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        prefs.setPaperID(c.stored);
        EXPECT_EQ(prefs.paper().get(), c.expected);
        // Checked against literal numbers as well as against ofPaper(), because a mistake inside
        // the conversion would appear on both sides of the second comparison.
        const QMPDFPageSetup paper = QMPDFContextStyle::defaultStyle().paper;
        EXPECT_EQ(paper.size, c.size);
        EXPECT_EQ(paper.baseMargins, c.margins);
        EXPECT_EQ(paper, QMPDFPageSetup::ofPaper(*c.expected));
        EXPECT_EQ(QMPDFContext::create()->style().paper, paper) << "a new context starts with the default style";
    }
    prefs.setPaper(*papers[2]);
    EXPECT_EQ(prefs.paperID(), QStringLiteral("598.0pt x 842.0pt"));
    prefs.setPaperID(savedID);
}

TEST(QMPDFContextStyle, row_height_follows_fit_more_photos)
{
    QMPDFContextStyle style;
    style.paper = QMPDFPageSetup::standard();
    style.fitMorePhotosOnPage = true;
    EXPECT_DOUBLE_EQ(style.maxMultiItemRowHeight(), style.paper.smallerMaxRowHeight);
    style.fitMorePhotosOnPage = false;
    EXPECT_DOUBLE_EQ(style.maxMultiItemRowHeight(), style.paper.largerMaxRowHeight);
    // Guards the two checks above: with equal heights they would pass whichever way the switch was
    // read.
    EXPECT_NE(style.paper.smallerMaxRowHeight, style.paper.largerMaxRowHeight);
}

TEST(QMPDFContextDebugLog, line_shows_indent_escapes_and_numbers)
{
    const std::shared_ptr<QMPDFContext> context = QMPDFContext::create();
    context->state().pageNum = 4;
    context->state().entryNum = 2;
    // Each indent level adds three spaces, so level 2 gives six. A negative level cannot be shown
    // as spaces and is written out instead, as "-3 * ".
    const struct {
        int level;
        QString line;
    } cases[] = {
        { 0, QStringLiteral("a\\nb{FFFC}% - Page 4 - Entry 2") },
        { 2, QStringLiteral("      a\\nb{FFFC}% - Page 4 - Entry 2") },
        { -3, QStringLiteral("-3 * a\\nb{FFFC}% - Page 4 - Entry 2") },
    };
    // The newline and the object replacement character must come out as visible text, which keeps
    // the message on one log line. The percent sign must stay single.
    const QString message = QStringLiteral("a\nb") + QChar(0xFFFC) + QStringLiteral("%");
    for (const auto& c : cases) {
        context->state().currentLogIndentLevel = c.level;
        EXPECT_EQ(context->debugLine(message), c.line) << c.level;
    }

    // The loop leaves the level at -3, which would put "-3 * " in front of the line expected
    // below.
    context->state().currentLogIndentLevel = 0;
    pdftest::LogCapture capture;
    // The %d has to arrive unchanged, so the message must not be treated as a printf format.
    context->debugLog(QStringLiteral("written %d"));
    context->setLog(false);
    context->debugLog(QStringLiteral("not written"));
    const QStringList lines = capture.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("written %d - Page 4 - Entry 2"))) << lines.join('|').toStdString();
    EXPECT_FALSE(lines.join('|').contains(QStringLiteral("not written")));
}

TEST(QMPDFContext, progress_credit_is_taken_before_the_total_grows)
{
    const std::shared_ptr<QMPDFContext> context = QMPDFContext::create();
    // Hold the runner back: the queue looks busy, so nothing executes.
    context->state().currentlyExecutingContent = true;
    // Credit raises the total by 3 at once. Each of the next three appends then uses up one credit
    // instead of raising the total, so the credit goes 3, 2, 1, 0 while the total stays 3.
    context->addProgressTotalCredit(3);
    EXPECT_EQ(context->progress()->totalUnitCount(), 3);
    for (int i = 0; i < 3; ++i)
        context->appendContent(pdftest::pages(QStringLiteral("x"), 1), nullptr);
    EXPECT_EQ(context->progress()->totalUnitCount(), 3);
    EXPECT_EQ(context->progressTotalUnitCountCredit(), 0);
    // With the credit used up this item adds its own unit, 3 + 1 = 4. All four items are still
    // queued because the runner is held back.
    context->appendContent(pdftest::pages(QStringLiteral("x"), 1), nullptr);
    EXPECT_EQ(context->progress()->totalUnitCount(), 4);
    EXPECT_EQ(context->state().queuedContent.size(), 4u);
    context->state().queuedContent.clear();
}

TEST(QMPDFContent, default_drawing_has_no_content)
{
    const std::shared_ptr<QMPDFContext> context = QMPDFContext::create();
    const QMPDFContent plain;
    const QMPDFStatus status = plain.drawContent(*context);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), Error::noContentToDraw());

    int completions = 0;
    const QMPDFQueuedContent queued(
        std::make_shared<QMPDFContent>(), QMPDFContextStyle(),
        [&](const QMPDFQueuedContent&, QMPDFContext&, const std::optional<Error>&) { ++completions; }, nullptr);
    // Called directly, without the runner, so a completion counted here could come from the
    // drawing path alone. If that path and the runner both completed a failing item, its owner
    // would be told twice.
    const QMPDFStatus drawn = queued.content->drawQueued(queued, *context);
    EXPECT_FALSE(drawn.ok());
    EXPECT_EQ(completions, 0) << "a failing item leaves its completion to the runner";
}

TEST(QMPDFContext, header_date_format_follows_the_date_and_time_switches)
{
    const std::shared_ptr<QMPDFContext> context = QMPDFContext::create();
    // Time needs both includeTime and useTime, while the date needs useDate alone. When neither
    // applies, as in false, false, true, the result is no format at all rather than an empty
    // string.
    const struct {
        bool includeTime;
        bool useDate;
        bool useTime;
        bool hasFormat;
        bool showsTime;
    } cases[] = {
        { true, true, true, true, true },
        { true, false, true, true, true },
        { true, true, false, true, false },
        { true, false, false, false, false },
        { false, false, true, false, false },
        { false, true, true, true, false },
    };
    for (const auto& c : cases) {
        context->style().useDate = c.useDate;
        context->style().useTime = c.useTime;
        const std::optional<QString> format = context->headerDateFormat(c.includeTime);
        ASSERT_EQ(format.has_value(), c.hasFormat) << c.includeTime << c.useDate << c.useTime;
        if (format) {
            // Case matters: lower-case m is minutes in a date pattern and upper-case M is the
            // month, so a date alone does not count as showing time.
            EXPECT_EQ(format->contains(QLatin1Char('m')), c.showsTime) << format->toStdString();
            EXPECT_EQ(format->contains(QLatin1Char('d')), c.useDate) << format->toStdString();
        }
    }
}

TEST(QMPDFContextErrorText, the_users_text_holds_no_internal_words_and_the_log_keeps_the_detail)
{
    using Error = QMPDFContextError;
    // The payload contains CGDataConsumer, one of the words searched for below, so a user text
    // that let the payload through would fail.
    const QString consumer = QStringLiteral("could not allocate a CGDataConsumer for pdf context to use.");
    struct Case {
        Error error;
        const char* text;
    };
    // In the multipleErrors row the leading cancelled error does not decide the text; the
    // dataConsumer error behind it does.
    const Case cases[] = {
        { Error::dataConsumer(consumer), "The PDF file could not be written." },
        { Error::multipleErrors(
              { Error::cancelled(), Error::dataConsumer(consumer), Error::appendEntry(QStringLiteral("loop")) }),
            "The PDF file could not be written." },
        { Error::appendEntry(QStringLiteral("render loop guard")),
            "An entry could not be laid out on the PDF's pages." },
        { Error::limitsBreached(), "The PDF would have more pages than it may hold." },
        { Error::unknown(QMError::fromRecord(QStringLiteral("QMCore.Inner"), 7)), "The PDF could not be drawn." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The converted error carries two texts, localizedDescription() for the user and
        // description() for the log. For an unknown error the log is searched for the wrapped
        // error's domain instead of the error's own description.
        const QMError error = c.error.asError();
        const QString shown = error.localizedDescription();
        EXPECT_EQ(shown, QString::fromUtf8(c.text));
        for (const char* internal : { "dataConsumer", "CGDataConsumer", "multipleErrors", "Domain", "QMCore" })
            EXPECT_FALSE(shown.contains(QLatin1String(internal))) << shown.toStdString();
        // The log line of the error still says what happened inside.
        EXPECT_TRUE(error.description().contains(
            c.error.kind() == Error::Kind::unknown ? QStringLiteral("QMCore.Inner") : c.error.description()))
            << error.description().toStdString();
    }
}
