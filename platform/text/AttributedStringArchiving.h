#pragma once
// The keyed-archive form of attributed text (see KeyedArchive.h).
//
// The root object, class "AttributedString", holds "string" and "runs", a
// list of "AttributedStringRun" objects in text order, each with "length"
// and its attributes split by kind:
//   "values"   plain values: bool, integer, real, string, data, date
//   "urls"     QUrl values as strings
//   "objects"  value objects: "Color" (red, green, blue, alpha in 0...1),
//              "Font" (family, pointSize, weight, italic), "ParagraphStyle",
//              "TextList", "TextAttachment" (image as PNG data), and any
//              TextAttributeObject under its own className().
//
// Encoding fails (kCoderInvalidValueError) for an attribute value of any
// other type instead of dropping it. Decoding builds the built-in classes
// above and, among attribute objects, only the classes the caller allows
// (their owners register them with KeyedArchive::registerClass); anything
// else, runs that do not tile the string exactly, or values of the wrong
// kind fail with QMCoderReadCorruptError. Colors come back in RGB form;
// fonts keep only family, point size, weight and italic.

#include "platform_text_export.h"
#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/foundation/QMError.h"
#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace platform {

// The archivable wrapper of an attributed string.
class PLATFORM_TEXT_EXPORT ArchivedAttributedString : public Codable {
public:
    static inline const QString ClassName = QStringLiteral("AttributedString");

    explicit ArchivedAttributedString(AttributedString string)
        : m_string(std::move(string))
    {
    }
    // Decodes; failures are recorded on `unarchiver`.
    explicit ArchivedAttributedString(KeyedUnarchiver& unarchiver);

    QString className() const override { return ClassName; }
    void encode(KeyedArchiver& archiver) const override;

    const AttributedString& attributedString() const { return m_string; }

    // Registers the decoders of the wrapper and of the built-in value
    // classes (done by unarchivedAttributedString() too). Idempotent.
    static void registerClasses();
    // The class names the archive form itself uses.
    static QSet<QString> builtInClassNames();

private:
    AttributedString m_string;
};

PLATFORM_TEXT_EXPORT QMResult<QByteArray> archivedData(const AttributedString& string);

// `allowedAttributeClasses` names the TextAttributeObject classes that may
// appear; the built-in classes are always allowed.
PLATFORM_TEXT_EXPORT QMResult<AttributedString> unarchivedAttributedString(
    const QByteArray& data, const QSet<QString>& allowedAttributeClasses, const KeyedArchiveLimits& limits = {});

} // namespace platform
