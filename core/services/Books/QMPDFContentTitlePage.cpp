// The title page: the centred volume, subtitle, title and author block, and the four-line colophon
// with version and website.
#include "core/services/Books/QMPDFContentTitlePage.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookPageFont.h"
#include "core/services/Books/QMBookSeries.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFLogIndent.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include "core/foundation/Dates/QMRelativeDateFormatting.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <unicode/datefmt.h>

#include <memory>

namespace {

namespace attr = platform::AttributeName;

// Common ground for every paragraph on the page: drawContent uses it unchanged for subtitle and
// author, and copies it with other line heights and spacing for the volume, title and colophon.
platform::ParagraphStyle titleBaseStyle()
{
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Center;
    style.lineSpacing = 0;
    style.paragraphSpacing = 20;
    style.paragraphSpacingBefore = 0;
    style.maximumLineHeight = 25;
    return style;
}

platform::TextAttributes titlePartAttributes(double size, const platform::ParagraphStyle& style)
{
    return { { attr::font, QVariant::fromValue(bookPageFont(QStringLiteral("Tungsten-Medium"), size)) },
        { attr::paragraphStyle, QVariant::fromValue(style) } };
}

// Anything but a string, whether the key is absent or holds a number, reads as "?", so the version
// string keeps its number of parts.
QString bundleInfoText(const platform::Bundle& bundle, const char* key)
{
    const QVariant value = bundle.objectForInfoDictionaryKey(QString::fromLatin1(key));
    if (value.metaType().id() != QMetaType::QString)
        return QStringLiteral("?");
    return value.toString();
}

// Today in the locale's long date style, without time.
QString longDateToday()
{
    const QLocale locale;
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    // ICU returns null when it cannot create the format; Qt's own long format then stands in.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, icuLocale));
    if (!format)
        return locale.toString(QMClock::today(), QLocale::LongFormat);
    icu::UnicodeString text;
    format->format(UDate(QMClock::currentMSecsSinceEpoch()), text);
    // ICU and Qt both hold UTF-16, so the buffer can be read as QChar. The length is passed
    // because getBuffer() does not promise a terminator, and QString copies the text before `text`
    // is destroyed.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString QMPDFContentTitlePage::defaultWebsite()
{
    return QStringLiteral("quillmark.app");
}

QMPDFContentTitlePage QMPDFContentTitlePage::from(QMBook& book)
{
    QMPDFContentTitlePage page;
    page.updateFromBook(book);
    return page;
}

// Title, author and subtitle are overwritten on each call, but `volume` changes only when the book
// is found in a series. The book is looked up by its address, and its zero-based position plus one
// is the number shown, so the first book is volume 1.
void QMPDFContentTitlePage::updateFromBook(QMBook& book)
{
    if (QMBookSeries* series = book.bookSeries()) {
        const qsizetype index = series->books().indexOf(&book);
        // A series that does not list the book (never in a consistent
        // store) leaves the volume line as it was.
        if (index >= 0)
            volume = QMCoreLocalizedString(QStringLiteral("Volume %d"),
                QStringLiteral("Book title-page volume number when in a book series, something like 'Volume 2`' "))
                         .replace(QStringLiteral("%d"), QLocale().toString(index + 1));
    }
    // Only a null string counts as absent. An empty but non-null one is kept and takes up a line
    // of its own in the upper block.
    const auto orNone = [](const QString& text) { return text.isNull() ? std::nullopt : std::optional<QString>(text); };
    title = orNone(book.title());
    author = orNone(book.author());
    subtitle = orNone(book.subtitle());
}

QString QMPDFContentTitlePage::buildVersionString()
{
    const platform::Bundle& app = platform::Bundle::main();
    const platform::Bundle& core = coreBundle();
    return QStringLiteral("m.") + bundleInfoText(app, "CFBundleShortVersionString") + QLatin1Char('.')
        + bundleInfoText(app, "CFBundleVersion") + QStringLiteral(".c.")
        + bundleInfoText(core, "CFBundleShortVersionString") + QLatin1Char('.')
        + bundleInfoText(core, "CFBundleVersion");
}

// Joins the parts that are present in the order drawContent draws them; the two lists are separate
// and must be kept in step.
QString QMPDFContentTitlePage::upperBlockText() const
{
    QStringList parts;
    for (const std::optional<QString>* part : { &volume, &subtitle, &title, &author })
        if (*part)
            parts.append(**part);
    return parts.join(QLatin1Char('\n'));
}

QFont QMPDFContentTitlePage::colophonFont()
{
    return bookPageFont(QStringLiteral("Lato-Bold"), 6);
}

// The date is read at each call, so the text is not fixed when the page is created. A book version
// of 3 goes in front of the build string, as in "3.m.2.1.40.c.2.1.7".
QString QMPDFContentTitlePage::colophonText() const
{
    const QString printedOn = QStringLiteral("Printed on ") + longDateToday();
    return QStringList { bookDescription, bookVersionNumber + QLatin1Char('.') + buildVersionString(), printedOn,
        website }
        .join(QLatin1Char('\n'));
}

QMPDFStatus QMPDFContentTitlePage::drawContent(QMPDFContext& context) const
{
    context.debugLog(QStringLiteral("Rendering Title Page"));
    const QMPDFLogIndent indent(context);
    // Passes false, where the blank and summary pages pass true, so the page before this one is
    // not closed with a number.
    if (QMPDFStatus ended = context.endPage(false); !ended.ok())
        return ended;
    if (QMPDFStatus begun = context.startNewPageIfNeeded(); !begun.ok())
        return begun;

    const platform::ParagraphStyle base = titleBaseStyle();
    platform::ParagraphStyle volumeStyle = base;
    volumeStyle.maximumLineHeight = 18;
    volumeStyle.paragraphSpacing = 1;
    platform::ParagraphStyle titleStyle = base;
    titleStyle.maximumLineHeight = 60;
    platform::ParagraphStyle colophonStyle = base;
    // Just above the 6-point font size and without paragraph spacing, so the four lines stay
    // tightly together.
    colophonStyle.maximumLineHeight = 7;
    colophonStyle.paragraphSpacing = 0;

    const QMPDFPageSetup& paper = context.style().paper;
    // Uses up the top fifth of the page, 160 of 800, before the upper block is drawn, so it has to
    // stay ahead of that drawString call.
    context.consumeHeight(paper.size.height() * 0.2);

    platform::MutableAttributedString block;
    const auto appendPart
        = [&](const std::optional<QString>& text, double size, const platform::ParagraphStyle& style) {
              if (!text)
                  return;
              // The newline goes between parts and never in front of the first, so a missing
              // volume or subtitle leaves no empty line.
              if (block.length() > 0)
                  block.append(platform::AttributedString(QStringLiteral("\n")));
              block.append(platform::AttributedString(*text, titlePartAttributes(size, style)));
          };
    appendPart(volume, 14, volumeStyle);
    appendPart(subtitle, 21, base);
    appendPart(title, 56, titleStyle);
    appendPart(author, 21, base);
    // With no part present the block is left out, while the colophon is still drawn.
    if (block.length() > 0)
        context.drawString(block, QPointF(-1, -1), true);

    const platform::AttributedString colophon(colophonText(),
        { { attr::font, QVariant::fromValue(colophonFont()) },
            { attr::paragraphStyle, QVariant::fromValue(colophonStyle) } });
    // Measured first because the height goes into the position: a margin of 36, an inset of 10 and
    // a height of 28 give y = 74. Missing inner insets count as 0.
    const double height = context.measuredStringHeight(colophon, context.textColumnLeft());
    const double bottomInset = context.innerMarginInsets() ? context.innerMarginInsets()->bottom : 0;
    context.drawString(colophon, QPointF(-1, paper.baseMargins.bottom + bottomInset + height), false);

    // Closes the title page here, so content that follows cannot run on beneath the colophon.
    return context.endPage(false);
}
