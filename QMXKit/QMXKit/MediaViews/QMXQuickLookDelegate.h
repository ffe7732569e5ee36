#pragma once
// Shows a media file full size in the preview panel; the gallery answers
// it for its items.

#include <QUrl>

class QMXQuickLookDelegate {
public:
    virtual ~QMXQuickLookDelegate() = default;
    virtual void presentQuickLookForMediaURL(const QUrl& url) = 0;
};
