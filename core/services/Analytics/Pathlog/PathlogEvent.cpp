// Analytics event validation: the identifier text, the rules an event must pass, and the package's
// error values.
#include "core/services/Analytics/Pathlog/PathlogEvent.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QRegularExpression>

namespace {

// Decides whether an event may be stored and turns a broken rule into an error value.
// validateObject() checks the name first and then the keys of the three dictionaries, stopping at
// the first fault; fail() fills the caller's error through PathlogError(), which takes its text
// from the table here. Property values are not checked, only their keys.
const char* messageFor(PathlogErrorCode code)
{
    switch (code) {
    case PathlogErrorEventNameEmpty:
        return "An event name must be at least one character.";
    case PathlogErrorEventNameDash:
        return "An event name must not contain dashes.";
    case PathlogErrorEventNameWhitespace:
        return "An event name must not contain whitespace.";
    case PathlogErrorEventNamePattern:
        return "An event name contain alpha characters and underscores only.";
    case PathlogErrorCustomPropertyKeyType:
        return "Custom properties dictionary keys must be NSString instances.";
    case PathlogErrorCustomPropertyKeyPattern:
        return "Custom properties dictionary keys must contain alpha characters and underscores only.";
    case PathlogErrorUserPropertyKeyType:
        return "User properties dictionary keys must be NSString instances.";
    case PathlogErrorUserPropertyKeyPattern:
        return "User properties dictionary keys must contain alpha characters and underscores only.";
    case PathlogErrorDevicePropertyKeyType:
        return "Device properties dictionary keys must be NSString instances.";
    case PathlogErrorDevicePropertyKeyPattern:
        return "Device properties dictionary keys must contain alpha characters and underscores only.";
    case PathlogErrorInvalidResponse:
        return "Invalid response received from host - expected \"Accepted\".";
    case PathlogErrorInvalidHTTPResponse:
        return "Invalid HTTP response received from host.";
    }
    // Reached only for a value outside the listed codes. The switch has no default, so a compiler
    // can warn when a new code gets no message.
    return "";
}

// The patterns' "$" also matches before a final line feed; the match must
// cover the whole text.
bool matchesWhole(const QRegularExpression& pattern, const QString& text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    // For the key "plan" plus a line feed the pattern matches 4 of 5 characters, so the lengths
    // differ and the key is refused.
    return match.hasMatch() && match.capturedLength() == text.size();
}

// The result is false in every case, so a rule can end with "return fail(...)". The error may be
// null when the caller wants only the yes or no.
bool fail(QMError* error, PathlogErrorCode code)
{
    if (error)
        *error = PathlogError(code);
    return false;
}

// Every key must be text matching the key pattern.
std::optional<PathlogErrorCode> checkKeys(
    const PathlogProperties& properties, PathlogErrorCode typeCode, PathlogErrorCode patternCode)
{
    static const QRegularExpression keyPattern(PathlogPropertiesKeyRegExPattern);
    for (const auto& [key, value] : properties.entries()) {
        // Tested before the pattern because toString() would turn a number into text and hide the
        // wrong type.
        if (key.typeId() != QMetaType::QString)
            return typeCode;
        if (!matchesWhole(keyPattern, key.toString()))
            return patternCode;
    }
    // Also the answer for an empty dictionary, which is therefore valid.
    return std::nullopt;
}

} // namespace

QMError PathlogError(PathlogErrorCode code)
{
    const QString message = QString::fromUtf8(messageFor(code));
    return QMError::withDescription(PathlogErrorDomain, code, QMCoreLocalizedString(message, message));
}

QString PathlogEvent::uuidText() const
{
    // Stored records are looked up by this exact form. findPathlogEventCoreDataWithUUID() builds
    // the same text itself, so the two must change together.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// The error is written only on failure. The pattern alone would refuse empty names, dashes and
// spaces as well; the checks before it exist to give the more exact code, so "app_list-open"
// reports the dash and not the pattern.
bool PathlogEvent::validateObject(QMError* error) const
{
    static const QRegularExpression namePattern(PathlogEventNameRegExPattern);
    if (eventName.isEmpty())
        return fail(error, PathlogErrorEventNameEmpty);
    if (eventName.contains(QLatin1Char('-')))
        return fail(error, PathlogErrorEventNameDash);
    for (const QChar c : eventName) {
        if (c.isSpace())
            return fail(error, PathlogErrorEventNameWhitespace);
    }
    // The name needs at least three parts: "app_list_open" passes, with "app_" and "list_" as the
    // two repeats, while "app_open" has one underscore and fails. Digits are allowed, upper-case
    // letters are not.
    if (!matchesWhole(namePattern, eventName))
        return fail(error, PathlogErrorEventNamePattern);
    // The rows refer to the event's own dictionaries without copying them. Their order settles
    // which fault is reported when several dictionaries have one.
    const struct {
        const PathlogProperties& properties;
        PathlogErrorCode typeCode;
        PathlogErrorCode patternCode;
    } dictionaries[] = {
        { customProperties, PathlogErrorCustomPropertyKeyType, PathlogErrorCustomPropertyKeyPattern },
        { deviceProperties, PathlogErrorDevicePropertyKeyType, PathlogErrorDevicePropertyKeyPattern },
        { userProperties, PathlogErrorUserPropertyKeyType, PathlogErrorUserPropertyKeyPattern },
    };
    for (const auto& dictionary : dictionaries) {
        if (const auto code = checkKeys(dictionary.properties, dictionary.typeCode, dictionary.patternCode))
            return fail(error, *code);
    }
    return true;
}
