#pragma once
// The readable kinds of pasteboard content with their own classes: the
// system's archived rich text, kept as the bytes it was given, and RTFD
// text with the files attached to it.

#include "qmxkit_export.h"
#include "core/entities/Body/QMRTFDDocument.h"

#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// "com.quillmarkapp.archived-attributed-string".
QMXKIT_TESTING_EXPORT const QString& qmArchivedAttributedString();

class QMXKIT_TESTING_EXPORT QMArchivedText {
public:
    static QStringList readableTypes() { return { qmArchivedAttributedString() }; }
    // None for any other type; the bytes are kept exactly as given.
    static std::optional<QMArchivedText> fromPasteboardPropertyList(const QByteArray& data, const QString& type);

    QByteArray archivedData;
};

// RTFD text: a flat RTFD off a pasteboard, or a dropped RTFD package. The
// attachments are the files its text names, taken out of the text (they
// become attachments of their own).
class QMXKIT_TESTING_EXPORT QMRTFDText {
public:
    static QStringList readableTypes();
    // None for any other type and for bytes that are no RTFD document.
    static std::optional<QMRTFDText> fromPasteboardPropertyList(const QByteArray& data, const QString& type);
    // None unless `url` is a local folder named "*.rtfd" holding readable text.
    static std::optional<QMRTFDText> fromPackageURL(const QUrl& url);

    platform::AttributedString attributedString;
    QList<QMRTFDAttachment> attachments;
};
