#pragma once
// The browser's side of the extension: when the toolbar button's composer is
// about to show, it asks the page for its title, address and selection
// ("getSiteInfo"); the page's answer ("siteInfo") is appended to the
// composer as markdown: title, address and selection on lines of their own,
// or the selection alone when the page is the one appended last. Other
// messages are ignored.
//
// Main thread only.

#include "Quillmark_Safari_Extension/QMNativeMessaging.h"

#include <functional>

class QMSafariExtensionViewController;

class QMSafariExtensionHandler {
public:
    using DispatchToPage = std::function<void(const QMPageMessage& message)>;

    QMSafariExtensionHandler(DispatchToPage dispatchToPage, std::function<QMSafariExtensionViewController&()> popover);

    QMSafariExtensionViewController& popoverViewController() const { return m_popover(); }
    void popoverWillShow();
    void messageReceived(const QString& name, const std::optional<QVariantMap>& userInfo);

    // What a "siteInfo" message appends after the page `currentURL` names.
    static QString composedText(const std::optional<QString>& currentURL, const QString& title, const QString& url,
        const QString& selectedText);

    static inline const QString getSiteInfo = QStringLiteral("getSiteInfo");
    static inline const QString siteInfo = QStringLiteral("siteInfo");

private:
    DispatchToPage m_dispatchToPage;
    std::function<QMSafariExtensionViewController&()> m_popover;
};
