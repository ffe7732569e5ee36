#pragma once
// The small images entry previews and the editor use as list markers and
// line buttons: "editor/checked", "editor/checked-dark", "editor/unchecked",
// "editor/unchecked-dark", "editor/bullet" and "editor/code-block" (the
// button of a code block). Each comes from the core framework's resources
// (<name>.png in its bundle) when the file is there; otherwise the core
// draws it itself, so neither ever lacks them. Images are made
// once per process per name and then shared.
//
// Thread: any.

#include "qmcoreentities_export.h"
#include <QImage>
#include <QString>

// The marker image of `name`; a null image for a name outside the six.
QMCOREENTITIES_TESTING_EXPORT QImage QMPreviewImageNamed(const QString& name);
