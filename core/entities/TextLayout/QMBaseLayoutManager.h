#pragma once
// The base of the editor's layout managers. Glyphs are drawn in the colour
// of their foreground-colour attribute, which the platform layout manager
// already does; this class adds nothing else and exists as the common base.

#include "qmcoreentities_export.h"
#include "platform/text/LayoutManager.h"

class QMCOREENTITIES_EXPORT QMBaseLayoutManager : public platform::LayoutManager {
public:
    QMBaseLayoutManager() = default;
    ~QMBaseLayoutManager() override = default;
};
