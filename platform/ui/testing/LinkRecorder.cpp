// Recording the links the program opens for some schemes instead of handing them to other programs.
#include "platform/ui/testing/LinkRecorder.h"

#include <QDesktopServices>

namespace platform::uitest {

LinkRecorder::LinkRecorder(QStringList schemes)
    : m_schemes(std::move(schemes))
{
    for (const QString& scheme : std::as_const(m_schemes))
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

LinkRecorder::~LinkRecorder()
{
    for (const QString& scheme : std::as_const(m_schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void LinkRecorder::open(const QUrl& url)
{
    opened.append(url);
}

} // namespace platform::uitest
