#pragma once
// What a queued content item of the PDF renderer sees of the renderer's
// context, and the content-item interface itself. The renderer's context
// implements QMPDFContext; each queued item draws itself through it.

#include "platform/foundation/QMError.h"

#include <QString>

class QMPDFContext {
public:
    struct State {
        // Nesting of drawing steps; only indents debugLog() (three spaces a level).
        int currentLogIndentLevel = 0;
    };

    virtual ~QMPDFContext() = default;

    // Logs `message` when the context's debug logging is on.
    virtual void debugLog(const QString& message) = 0;
    virtual State& state() = 0;
    // When a page is open: optionally draws its number, ends it and marks a
    // new page as pending; otherwise nothing. Fails with the drawing errors.
    virtual QMStatus endPage(bool drawPageNumber) = 0;
    // When a page is pending, begins one; fails with the page-limit error
    // when the style's hard page limit is reached.
    virtual QMStatus startNewPageIfNeeded() = 0;
};

class QMPDFContent {
public:
    virtual ~QMPDFContent() = default;
    virtual QMStatus drawContent(QMPDFContext& context) const = 0;
};
