#pragma once
// The model every store of the process holds, read from the core bundle's
// "Quillmark.qmmodeld" resource (one file per version). It sits below the
// data model so that objects can be made from it without opening a store.

#include "qmcoremodel_export.h"
#include "platform/objectstore/model/ManagedObjectModel.h"
#include "platform/objectstore/model/VersionedModel.h"

#include <QUrl>

// The model resource "Quillmark.qmmodeld" of the core bundle.
QMCOREMODEL_EXPORT QUrl QMQuillmarkModelURL();
// The resource with every version; loaded once, on first use. A missing or
// broken resource is fatal (the installation is unusable).
QMCOREMODEL_EXPORT const platform::VersionedModel& QMQuillmarkVersionedModel();
// The current version.
QMCOREMODEL_EXPORT const platform::ManagedObjectModel& QMQuillmarkModel();
