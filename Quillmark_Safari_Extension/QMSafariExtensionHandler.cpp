// The extension's page messages: "getSiteInfo" asked before the composer shows, and the "siteInfo"
// answer appended as markdown.
#include "Quillmark_Safari_Extension/QMSafariExtensionHandler.h"

#include "Quillmark_Safari_Extension/QMSafariExtensionViewController.h"

#include "QMXKit/Logging/QMXLog.h"

namespace {

// A value that is missing or not a text counts as an empty text.
QString text(const QVariantMap& userInfo, const char* key)
{
    const QVariant value = userInfo.value(QString::fromLatin1(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

QMSafariExtensionHandler::QMSafariExtensionHandler(
    DispatchToPage dispatchToPage, std::function<QMSafariExtensionViewController&()> popover)
    : m_dispatchToPage(std::move(dispatchToPage))
    , m_popover(std::move(popover))
{
}

void QMSafariExtensionHandler::popoverWillShow()
{
    if (m_dispatchToPage)
        m_dispatchToPage({ getSiteInfo, std::nullopt });
}

QString QMSafariExtensionHandler::composedText(
    const std::optional<QString>& currentURL, const QString& title, const QString& url, const QString& selectedText)
{
    if (currentURL && *currentURL == url)
        return selectedText;
    return title + QLatin1Char('\n') + url + QLatin1Char('\n') + selectedText;
}

void QMSafariExtensionHandler::messageReceived(const QString& name, const std::optional<QVariantMap>& userInfo)
{
    if (name != siteInfo)
        return;
    if (!userInfo) {
        QMXLogError("Expected userInfo when site info message was received but did not get any.");
        return;
    }
    const QString url = text(*userInfo, "url");
    QMSafariExtensionViewController& popover = popoverViewController();
    const QString appended
        = composedText(popover.currentURL(), text(*userInfo, "title"), url, text(*userInfo, "selectedText"));
    popover.setCurrentURL(url);
    if (!appended.isEmpty())
        popover.append(appended);
}
