// The application's answers to the core about the running program: activity, text direction and
// opening URLs.
#include "Quillmark/Shell/QMXAppPlatformSupport.h"

#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"

#include <QDesktopServices>
#include <QGuiApplication>

QMXAppPlatformSupport::QMXAppPlatformSupport(OwnURLHandler openOwnURL)
    : m_openOwnURL(std::move(openOwnURL))
{
}

bool QMXAppPlatformSupport::canOpenURL(const QUrl& url) const
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (QMXQuillmarkURLDispatcher::isQuillmarkURL(url))
        return static_cast<bool>(m_openOwnURL);
    return true;
}

void QMXAppPlatformSupport::openURL(const QUrl& url)
{
    if (!canOpenURL(url))
        return;
    if (QMXQuillmarkURLDispatcher::isQuillmarkURL(url))
        m_openOwnURL(url);
    else
        QDesktopServices::openUrl(url);
}

QObject* QMXAppPlatformSupport::sharedApplication() const
{
    return QCoreApplication::instance();
}

// A desktop application with its windows open is never put to sleep the way
// a phone app is: whichever window has the focus, the core treats it as
// running (network time-outs are real, media uploads go on).
bool QMXAppPlatformSupport::isActive() const
{
    return true;
}

bool QMXAppPlatformSupport::isBackgrounded() const
{
    return false;
}

bool QMXAppPlatformSupport::isUserInterfaceRTL() const
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

QString QMXAppPlatformSupport::appStateDescription() const
{
    return QStringLiteral("active");
}
