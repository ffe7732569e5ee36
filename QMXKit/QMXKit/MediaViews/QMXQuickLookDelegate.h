#pragma once
// Shows a media file full size in the preview panel; the gallery answers
// it for its items.

#include "qmxkit_export.h"
#include <QUrl>

class QMXKIT_TESTING_EXPORT QMXQuickLookDelegate {
public:
    virtual ~QMXQuickLookDelegate() = default;
    virtual void presentQuickLookForMediaURL(const QUrl& url) = 0;
};
