#pragma once
// The markdown form of an entry body document.

#include <QString>

class QMRichTextJSONToMarkdownConverter {
public:
    // Never absent: a text that is not a body document gives "". Text runs
    // keep their line styles (headings, lists, checkboxes, quotes) and inline
    // marks; moments become image links of their moment URLs.
    static QString markdownTextFromRichTextJSON(const QString& richTextJSON);
};
