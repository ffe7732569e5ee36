#pragma once
// File promises: a drag that offers files the source writes only once the
// receiver says where. Linux desktops have no protocol for this, so no
// window system fills these in; the interfaces are what the system's drop
// and drag code talks to, and tests feed them with fakes.

#include "platform_ui_export.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

// The pasteboard type under which a drag announces promised files.
inline const QString FilePromisePasteboardType = QStringLiteral("com.fernwright.file-promise");

// The receiving side: one per promised group of files in a drag.
class PLATFORM_UI_EXPORT FilePromiseReceiver {
public:
    using Reader = std::function<void(const QUrl& file, const std::optional<QMError>& error)>;

    virtual ~FilePromiseReceiver() = default;
    // The types of the promised files, as the source announced them.
    virtual QStringList fileTypes() const = 0;
    // The names of the promised files; one file per name.
    virtual QStringList fileNames() const = 0;
    // Asks for the files in `destinationFolder`. `reader` runs once per
    // file, through `executor`, with the written file's URL, or with an
    // error when the file could not be written.
    virtual void receivePromisedFiles(const QString& destinationFolder, Executor executor, Reader reader) = 0;

    // The pasteboard types that announce promised files.
    static QStringList readableDraggedTypes() { return { FilePromisePasteboardType }; }
};

// The providing side: a drag source that writes a file on request.
class PLATFORM_UI_EXPORT FilePromiseProvider {
public:
    using Completion = std::function<void(const std::optional<QMError>& error)>;

    virtual ~FilePromiseProvider() = default;
    virtual QString fileType() const = 0;
    // The name (with extension) the file is to have.
    virtual QString fileName() const = 0;
    // Writes the file at `destination` and reports the outcome once.
    virtual void writePromise(const QUrl& destination, Completion completion) = 0;
};

} // namespace platform
