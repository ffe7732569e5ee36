// Opening an entry in the single-entry window through a "quillmark://edit" link placed over the
// asking view.
#include "QMXKit/Extensions/QMXOpenEntryInNewWindow.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Types/QMURLScheme.h"

#include <QDesktopServices>
#include <QUrlQuery>
#include <QWidget>

namespace {

// Turns an entry and the geometry of the asking view into an edit link and hands that link to the
// desktop. The opening function stops on a null entry, builds the link and opens it only if it is
// valid. This helper writes the link's numbers with six decimals, so 120 becomes "120.000000".
QString number(double value)
{
    return QString::asprintf("%f", value);
}

} // namespace

QUrl QMXEditEntryLink(QMEntry& entry, const QWidget* view)
{
    double w = 0, h = 0, x0 = 0, y0 = 0, windowWidth = 0, windowHeight = 0;
    if (view) {
        w = view->width();
        h = view->height();
        // A top-level view is its own window.
        const QRect frame = view->window()->frameGeometry();
        x0 = frame.x();
        y0 = frame.y();
        windowWidth = frame.width();
        windowHeight = frame.height();
    }
    const double x = x0 + (windowWidth - w) * 0.5;
    // A 600 by 400 view in a 1000 by 800 frame at (100, 50) gives x = 300 and y = 50 + 200 - 200 =
    // 50, sent as 320 and 30.
    const double y = y0 + (windowHeight - h) * 0.5 - (w - h);

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("entryId"), entry.uuid());
    query.addQueryItem(QStringLiteral("xValue"), number(x + 20));
    query.addQueryItem(QStringLiteral("yValue"), number(y - 20));
    query.addQueryItem(QStringLiteral("wValue"), number(w));
    QUrl url;
    url.setScheme(quillmarkURLScheme);
    url.setHost(QStringLiteral("edit"));
    url.setQuery(query);
    return url;
}

void QMXOpenEntryInNewWindow(QMEntry* entry, const QWidget* view)
{
    if (!entry)
        return;
    const QUrl url = QMXEditEntryLink(*entry, view);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
