#pragma once
// The text container of the rich editor's text view. It answers that it is
// not a simple rectangle, so the layout asks it for every line fragment.

#include "qmcoreentities_export.h"
#include "platform/text/TextContainer.h"

class QMCOREENTITIES_EXPORT QMRichTextContainer : public platform::TextContainer {
public:
    using platform::TextContainer::TextContainer;

    bool isSimpleRectangularTextContainer() const override { return false; }
};
