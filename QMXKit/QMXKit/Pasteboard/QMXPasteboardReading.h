#pragma once
// The readable kinds of pasteboard content with their own classes: the
// system's archived rich text, kept as the bytes it was given, and RTFD
// text.

#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// "com.quillmarkapp.archived-attributed-string".
const QString& qmArchivedAttributedString();

class QMArchivedText {
public:
    static QStringList readableTypes() { return { qmArchivedAttributedString() }; }
    // None for any other type; the bytes are kept exactly as given.
    static std::optional<QMArchivedText> fromPasteboardPropertyList(const QByteArray& data, const QString& type);

    QByteArray archivedData;
};

// Stand-in until an RTFD reader exists: no RTFD document is decoded, so no
// RTFD text comes off a pasteboard (Linux programs offer RTF and HTML
// instead, which reach the editor as text).
class QMRTFDText {
public:
    static QStringList readableTypes();
    // None for any other type and for bytes that are no RTFD document.
    static std::optional<QMRTFDText> fromPasteboardPropertyList(const QByteArray& data, const QString& type);

    platform::AttributedString attributedString;
};
