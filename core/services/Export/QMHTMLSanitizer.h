#pragma once
// Cleans HTML that came out of an entry's own text (markdown lets a user
// write raw HTML) before it lands in a page: only an allow-list of tags and
// attributes survives. Script-like elements (script, style, iframe, object,
// embed, svg, math, template, …) go with their content; any other unknown
// tag goes but its text stays. Attributes are re-quoted and encoded; event
// handlers and inline styles never survive. Links keep only http(s),
// mailto, the application's own quillmark:/quillmark2: addresses and
// in-page "#" targets; images only http(s) and data:image sources. Comments
// and declarations are dropped; stray "<" and "&" become text. The output
// is balanced: every element opened is closed.
//
// Task-list boxes (an input of class "task-list-item" named "task-item")
// keep their task index, task count and entry identifier only when that
// identifier is `boxesEntryUUID`, the entry whose text is being cleaned: a
// box written into one entry's text can never name another entry.

#include "qmcoreservices_export.h"
#include <QString>

class QMCORESERVICES_TESTING_EXPORT QMHTMLSanitizer {
public:
    static QString sanitize(const QString& html, const QString& boxesEntryUUID = QString());

    // Whether `url` (entities already decoded) may be a link target.
    static bool isAllowedLinkURL(const QString& url);
    // Whether `url` (entities already decoded) may be an image source.
    static bool isAllowedImageURL(const QString& url);
};
