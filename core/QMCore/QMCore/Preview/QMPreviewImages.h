#pragma once
// The small images entry previews use as list markers: "editor/checked",
// "editor/checked-dark", "editor/unchecked", "editor/unchecked-dark" and
// "editor/bullet". Each comes from the core framework's resources
// (<name>.png in its bundle) when the file is there; otherwise the core
// draws it itself, so a preview never lacks its markers. Images are made
// once per process per name and then shared.
//
// Thread: any.

#include <QImage>
#include <QString>

// The marker image of `name`; a null image for a name outside the five.
QImage QMPreviewImageNamed(const QString& name);
