// The "QMPDF" preferences seeding the default style: the paper, the font and its size, with bundle
// defaults.
#include "core/services/PDFContext/QMPDFPrefs.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/services/PDFContext/QMPDFPaper.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <cstdlib>

// Holds the process-wide preferences object and turns its raw stored values into usable ones.
// paper() looks the stored id up in the catalogue, and font() joins the stored name with a size
// from fontSizeOrSystemSize(). The setters store just the id, family and size that these getters
// read back.
QMPDFPrefs& QMPDFPrefs::shared()
{
    static const std::shared_ptr<QMPDFPrefs> instance = [] {
        QMResult<std::shared_ptr<QMPDFPrefs>> made = QMPrefsAbstract::create<QMPDFPrefs>();
        // Tried only when the plain creation fails, this time with the namespace spelled out. If
        // both fail the process ends, so callers never get a reference to nothing.
        if (!made.ok())
            made = QMPrefsAbstract::createWithSuiteName<QMPDFPrefs>(std::nullopt, QStringLiteral("QMPDF"));
        if (!made.ok()) {
            qFatal("QMPDFPrefs could not be created: %s", qPrintable(made.error().description()));
            std::abort();
        }
        return *made;
    }();
    return *instance;
}

platform::Bundle* QMPDFPrefs::defaultBundle() const
{
    return &coreBundle();
}

// An id outside defaultPapers(), such as the book paper's, reads back as the default letter paper.
std::shared_ptr<QMPDFPaper> QMPDFPrefs::paper() const
{
    const QString id = paperID();
    std::shared_ptr<QMPDFPaper> listed
        = id.isNull() ? nullptr : QMPDFPaper::defaultPaperWithID(std::optional<QString>(id));
    return listed ? listed : QMPDFPaper::defaultPaper();
}

void QMPDFPrefs::setPaper(const QMPDFPaper& paper)
{
    setPaperID(paper.id());
}

double QMPDFPrefs::fontSizeOrSystemSize() const
{
    const double size = fontSize();
    // A stored 0 or 1 gives 13, while 1.5 is used as it is.
    return size > 1 ? size : systemFontSize;
}

std::optional<QFont> QMPDFPrefs::font() const
{
    const QString name = fontName();
    if (name.isEmpty())
        return std::nullopt;
    return fontWithName(name, fontSizeOrSystemSize());
}

void QMPDFPrefs::setFont(const std::optional<QFont>& font)
{
    if (!font) {
        // The null name makes font() return none, since isEmpty() holds for null strings too.
        setFontName(QString());
        setFontSize(systemFontSize);
        return;
    }
    setFontName(font->family());
    // pointSizeF() is -1 for a font sized in pixels; stored so, it reads back as 13.
    setFontSize(font->pointSizeF());
}
