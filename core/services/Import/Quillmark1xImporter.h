#pragma once
// The format entry of legacy version-1 journal packages: it reads nothing
// itself (its parse fails); choosing it sends the package to the legacy
// migration instead of the preview.

#include "qmcoreservices_export.h"
#include "core/services/Import/JournalImporter.h"

class QMCORESERVICES_EXPORT Quillmark1xImporter : public JournalImporter {
public:
    // "Quillmark Classic Journal", localised.
    static QString defaultTitle();
    Quillmark1xImporter();
};
