// PDF papers: their generated names, the catalogue of default papers, and the default and book
// papers.
#include "core/services/PDFContext/QMPDFPaper.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLocale>

namespace pdf_paper {

// 612 gives "612.0", while 595.5 stays "595.5". The text ends up in paper ids, so a change of
// format here would stop stored ids from matching.
QString shortestDecimal(double value)
{
    // Qt's shortest round-trip representation; whole numbers get ".0".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A point or an exponent already marks the text as a decimal; "n" and "i" catch nan and inf,
    // which must not get ".0" either.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

// Sets the name alone; the id and the measures stay absent, so the constructor supplies them.
QMPDFPaper::Options named(const QString& name)
{
    QMPDFPaper::Options options;
    options.name = name;
    return options;
}

// Makes a new object on each call, which keeps defaultPaper() apart from the first entry of
// defaultPapers(). Only the name is localised; the id is generated from the size and is the same
// in every language.
std::shared_ptr<QMPDFPaper> letter()
{
    return std::make_shared<QMPDFPaper>(QSizeF(612, 792),
        named(QMCoreLocalizedString(
            QStringLiteral("8.5 x 11"), QStringLiteral("Paper size for: Letter / 8.5 x 11 inches."))));
}

// Shared by the journal paper and the book paper, so an edit here changes both. Text margin and
// shift are left absent and become 18 and 13.
QMPDFPaper::Options journalOptions()
{
    QMPDFPaper::Options options = named(QMCoreLocalizedString(
        QStringLiteral("5.5 x 8.5"), QStringLiteral("Paper size for: Journal / 5.5 x 8.5 inches.")));
    options.baseMargins = QMEdgeInsets { 27, 30, 27, 30 };
    options.smallerMaxRowHeight = 170;
    options.largerMaxRowHeight = 270;
    return options;
}

} // namespace pdf_paper

QMPDFPaper::QMPDFPaper(QSizeF size, const Options& options)
    : m_size(size)
{
    // The member initialisers in the header have run before this body, so each measure falls back
    // on its own default. An option given as 0 counts as present and is kept.
    const QString generated = generatedName(size);
    m_id = options.id.value_or(generated);
    m_name = options.name.value_or(generated);
    m_baseMargins = options.baseMargins.value_or(m_baseMargins);
    m_textMargin = options.textMargin.value_or(m_textMargin);
    m_innerMarginShift = options.innerMarginShift.value_or(m_innerMarginShift);
    m_smallerMaxRowHeight = options.smallerMaxRowHeight.value_or(m_smallerMaxRowHeight);
    m_largerMaxRowHeight = options.largerMaxRowHeight.value_or(m_largerMaxRowHeight);
}

// Depends on the size alone, so papers of equal size get the same id unless the options name one.
QString QMPDFPaper::generatedName(QSizeF size)
{
    return pdf_paper::shortestDecimal(size.width()) + QStringLiteral("pt x ")
        + pdf_paper::shortestDecimal(size.height()) + QStringLiteral("pt");
}

// The ids here are "612.0pt x 792.0pt", "396.0pt x 612.0pt" and "598.0pt x 842.0pt", all generated
// from the sizes. The list is const but the papers are not: a setter called on one changes it for
// the whole process.
const QList<std::shared_ptr<QMPDFPaper>>& QMPDFPaper::defaultPapers()
{
    // A function-local static is made once, also when first touched from
    // several threads.
    static const QList<std::shared_ptr<QMPDFPaper>> papers {
        pdf_paper::letter(),
        std::make_shared<QMPDFPaper>(QSizeF(396, 612), pdf_paper::journalOptions()),
        // 8.3 x 11.7 inches, as its name says: not the 595 points of the ISO size.
        std::make_shared<QMPDFPaper>(QSizeF(598, 842),
            pdf_paper::named(QMCoreLocalizedString(
                QStringLiteral("8.3 x 11.7"), QStringLiteral("Paper size for: A4 / 8.3 x 11.7 inches.")))),
    };
    return papers;
}

const std::shared_ptr<QMPDFPaper>& QMPDFPaper::defaultPaper()
{
    static const std::shared_ptr<QMPDFPaper> paper = pdf_paper::letter();
    return paper;
}

const std::shared_ptr<QMPDFPaper>& QMPDFPaper::defaultBookPaper()
{
    static const std::shared_ptr<QMPDFPaper> paper = [] {
        Options options = pdf_paper::journalOptions();
        // Without its own id this paper would get "396.0pt x 612.0pt", the same as the journal
        // paper.
        options.id = QStringLiteral("5.5 x 8.5 - book");
        return std::make_shared<QMPDFPaper>(QSizeF(396, 612), options);
    }();
    return paper;
}

std::shared_ptr<QMPDFPaper> QMPDFPaper::defaultPaperWithID(const std::optional<QString>& id)
{
    // An absent id ends the search here, while an empty string is compared like any other text.
    if (!id)
        return nullptr;
    for (const std::shared_ptr<QMPDFPaper>& paper : defaultPapers()) {
        if (paper->id() == *id)
            return paper;
    }
    return nullptr;
}
