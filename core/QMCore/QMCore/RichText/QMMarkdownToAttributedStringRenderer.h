#pragma once
// Renders markdown to attributed text with the markdown parser script run
// in an embedded JavaScript engine.

#include "QMCore/Body/QMAttributedString.h"

#include <QString>

class QMMarkdownToAttributedStringRenderer {
public:
    bool includesImages() const { return m_includesImages; }
    void setIncludesImages(bool value) { m_includesImages = value; }
    // A single line break ends a paragraph.
    bool usesSingleReturnParagraphBreaks() const { return m_singleReturnBreaks; }
    void setUsesSingleReturnParagraphBreaks(bool value) { m_singleReturnBreaks = value; }

    // The rendered text (markup gone, one line per block); bold and italic
    // runs carry "bold" / "italic". Without the parser script the markdown
    // is answered as plain text (logged).
    QMAttributedString renderMarkdown(const QString& markdown) const;

private:
    bool m_includesImages = true;
    bool m_singleReturnBreaks = false;
};
