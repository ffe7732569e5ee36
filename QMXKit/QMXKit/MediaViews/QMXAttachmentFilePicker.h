#pragma once
// Picking media files to attach: the kinds attachments accept, and an open
// dialog made for them ("Choose Photo"; files only, one at a time unless the
// caller allows more).
//
// Main thread only (the type list excepted).

#include "qmxkit_export.h"
#include <QStringList>

class QFileDialog;
class QWidget;

namespace QMXAttachmentFilePicker {

// The type identifiers of every picture format that can be read, then the
// extensions "mov", "m4v", "mp4", "m4a", "wav", "flac", "mp3" and "pdf".
QMXKIT_EXPORT QStringList permissableFileTypes();
// The file-name patterns of those kinds ("*.png", "*.mov" …), for the dialog.
QMXKIT_EXPORT QStringList permissableFilePatterns();
// A new dialog, a child of `parent`, not yet shown.
QMXKIT_EXPORT QFileDialog* photoPickerPanel(QWidget* parent);

} // namespace QMXAttachmentFilePicker
