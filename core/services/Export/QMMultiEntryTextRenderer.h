#pragma once
// The HTML renderer of pages that show several entries one below another
// (several-entry and on-this-day pages): each entry is an item with, for
// earlier years, a years-ago label, and a metadata line of journal, date,
// place and weather. An entry lacking a journal, identifier, view link,
// journal name or creation date is left out of the page.

#include "qmcoreservices_export.h"
#include "core/services/Export/QMTextRenderer.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDate>

#include <optional>

class QMCORESERVICES_EXPORT QMMultiEntryTextRenderer : public QMTextRenderer {
public:
    using QMTextRenderer::QMTextRenderer;

    QString wrapHeaderFooterForHTML(const QString& html, QMEntry* entry) override;

    // The label of entries `yearsAgo` years before the current year
    // (negative for later years); `year` is not used.
    static QString yearsAgoLabel(qint64 yearsAgo, qint64 year = 0);

    // The day whose year the labels count from; today unless set.
    void setCurrentDate(std::optional<QDate> date) { m_currentDate = date; }
    QDate currentDate() const { return m_currentDate.value_or(QMClock::today()); }

private:
    std::optional<QDate> m_currentDate;
};
