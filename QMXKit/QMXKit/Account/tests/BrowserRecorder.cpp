// A stand-in browser for tests: https pages the program opens are recorded while it exists.
#include "QMXKit/Account/tests/BrowserRecorder.h"

#include <QDesktopServices>

namespace loginwindowtest {

BrowserRecorder::BrowserRecorder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

BrowserRecorder::~BrowserRecorder()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void BrowserRecorder::open(const QUrl& url)
{
    opened.append(url);
}

} // namespace loginwindowtest
