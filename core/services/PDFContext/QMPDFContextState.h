#pragma once
// Where a PDF context stands: page number, the content queue, positions and
// switches. A value: probe contexts start from a copy of their real
// context's state.

#include "core/services/PDFContext/QMPDFContent.h"
#include "core/services/PDFContext/QMPDFContextStyle.h"
#include "core/services/PDFContext/QMPDFProgress.h"

#include <memory>
#include <optional>
#include <vector>

class QMEntry;

struct QMPDFContextState {
    // The page that is open or was ended last; pages count from 1; back to 0
    // whenever a document starts.
    int pageNum = 0;
    QMPDFContentRef lastContent;
    QMPDFContentRef lastEntryContent;
    // Draw debug frames.
    bool debug = false;
    // Write debug lines.
    bool log = true;
    // The style of the item being executed; becoming current applies it.
    std::optional<QMPDFContextStyle> currentQueuedContentStyle;
    // First element = next to run.
    std::vector<QMPDFQueuedContent> queuedContent;
    bool currentlyExecutingContent = false;
    // Current vertical position on the open page in page coordinates (origin
    // bottom left, y up); none while a new page is pending.
    std::optional<double> realPageY;
    // The entry being rendered (not owned).
    QMEntry* entry = nullptr;
    int entryNum = 0;
    // Top, in entry-view coordinates, of the part of the entry not yet printed.
    double viewY = 0;
    double entryHeight = 0;
    double viewHeight = 0;
    double viewWidth = 0;
    // Indentation of debug lines; every raise is lowered again on every exit.
    int currentLogIndentLevel = 0;
    // Created on first use of QMPDFContext::progress().
    std::shared_ptr<QMPDFProgress> progress;
    // False in probe contexts: nothing is drawn, everything is counted.
    bool renderIntoContext = true;
    bool ignoreSoftLimit = false;
};
