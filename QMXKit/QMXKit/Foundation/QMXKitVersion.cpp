// The kit's version number and version string, from the build number.
#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

// QM_KIT_BUILD_NUMBER comes from the build (the bundles' build number).
#ifndef QM_KIT_BUILD_NUMBER
#error "QM_KIT_BUILD_NUMBER must be defined by the build"
#endif

#define QM_KIT_STRINGIFY_(x) #x
#define QM_KIT_STRINGIFY(x) QM_KIT_STRINGIFY_(x)

const double QMXKitVersionNumber = QM_KIT_BUILD_NUMBER;
const unsigned char QMXKitVersionString[]
    = "@(#)PROGRAM:QMXKit  PROJECT:Quillmark-Mac-" QM_KIT_STRINGIFY(QM_KIT_BUILD_NUMBER) "\n";
