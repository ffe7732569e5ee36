#pragma once
// What the link sheet (QMXAddEditLink) tells whoever asked for it: the
// address the user confirmed, exactly as typed, or that the link is to go.
// The editor text view is the one delegate.

#include "qmxkit_export.h"
#include <QString>

class QMXKIT_EXPORT QMXAddEditLinkDelegate {
public:
    virtual ~QMXAddEditLinkDelegate() = default;
    virtual void handleLinkText(const QString& linkText) = 0;
    virtual void removeLink() = 0;
};
