// The JSON coding errors: type mismatches, missing values and keys, corrupt data, their full paths
// and descriptions.
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

QString QMJSONCodingPathText(const QMJSONCodingPath& path)
{
    QString text;
    for (const QMJSONCodingKey& key : path) {
        if (key.intValue)
            text += QLatin1Char('[') + QString::number(*key.intValue) + QLatin1Char(']');
        else
            text += QLatin1Char('.') + key.stringValue;
    }
    if (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    return text;
}

QMJSONCodingError QMJSONCodingError::typeMismatch(
    const QString& typeName, const QMJSONCodingPath& path, const QString& description)
{
    return { QMJSONCodingErrorKind::typeMismatch, path, typeName, std::nullopt, description, std::nullopt };
}

QMJSONCodingError QMJSONCodingError::valueNotFound(
    const QString& typeName, const QMJSONCodingPath& path, const QString& description)
{
    return { QMJSONCodingErrorKind::valueNotFound, path, typeName, std::nullopt, description, std::nullopt };
}

QMJSONCodingError QMJSONCodingError::keyNotFound(const QMJSONCodingKey& key, const QMJSONCodingPath& path)
{
    return { QMJSONCodingErrorKind::keyNotFound, path, QString(), key,
        QStringLiteral("No value associated with key \"%1\".").arg(key.stringValue), std::nullopt };
}

QMJSONCodingError QMJSONCodingError::dataCorrupted(const QMJSONCodingPath& path, const QString& description)
{
    return { QMJSONCodingErrorKind::dataCorrupted, path, QString(), std::nullopt, description, std::nullopt };
}

QMJSONCodingError QMJSONCodingError::invalidValue(
    const QString& typeName, const QMJSONCodingPath& path, const QString& description)
{
    return { QMJSONCodingErrorKind::invalidValue, path, typeName, std::nullopt, description, std::nullopt };
}

QMJSONCodingPath QMJSONCodingError::fullPath() const
{
    QMJSONCodingPath path = codingPath;
    if (missingKey)
        path.append(*missingKey);
    return path;
}

QString QMJSONCodingError::description() const
{
    if (underlyingError)
        return debugDescription + QStringLiteral(" (") + underlyingError->localizedDescription() + QLatin1Char(')');
    return debugDescription;
}

namespace {

QMCocoaErrorCode jsonCodeOfKind(QMJSONCodingErrorKind kind)
{
    switch (kind) {
    case QMJSONCodingErrorKind::typeMismatch:
        return QMCoderTypeMismatchErrorCode;
    case QMJSONCodingErrorKind::valueNotFound:
        return QMCoderValueNotFoundErrorCode;
    case QMJSONCodingErrorKind::keyNotFound:
        return QMCoderKeyNotFoundErrorCode;
    case QMJSONCodingErrorKind::dataCorrupted:
        return QMCoderDataCorruptedErrorCode;
    case QMJSONCodingErrorKind::invalidValue:
        return QMCoderInvalidValueErrorCode;
    }
    return QMCoderDataCorruptedErrorCode;
}

QVariantList jsonPathToVariant(const QMJSONCodingPath& path)
{
    QVariantList list;
    for (const QMJSONCodingKey& key : path)
        list.append(key.intValue ? QVariant(*key.intValue) : QVariant(key.stringValue));
    return list;
}

QMJSONCodingPath jsonPathFromVariant(const QVariantList& list)
{
    QMJSONCodingPath path;
    for (const QVariant& item : list) {
        if (item.typeId() == QMetaType::Int)
            path.append(QMJSONCodingKey::index(item.toInt()));
        else
            path.append(QMJSONCodingKey::key(item.toString()));
    }
    return path;
}

const QString jsonMissingKeyKey = QStringLiteral("QMJSONCodingMissingKey");

} // namespace

QMError QMJSONCodingError::toError() const
{
    QVariantMap info;
    bool missing = kind == QMJSONCodingErrorKind::keyNotFound || kind == QMJSONCodingErrorKind::valueNotFound;
    info.insert(QMLocalizedDescriptionKey,
        missing ? QStringLiteral("The data couldn't be read because it is missing.")
            : kind == QMJSONCodingErrorKind::invalidValue
            ? QStringLiteral("The data couldn't be written because it isn't in the correct format.")
            : QStringLiteral("The data couldn't be read because it isn't in the correct format."));
    info.insert(QMJSONCodingErrorKindKey, static_cast<int>(kind));
    info.insert(QMJSONCodingPathKey, jsonPathToVariant(codingPath));
    info.insert(QMJSONCodingTypeNameKey, typeName);
    info.insert(QMJSONDebugDescriptionKey, debugDescription);
    if (missingKey)
        info.insert(jsonMissingKeyKey, jsonPathToVariant({ *missingKey }));
    QMError error(QMCocoaErrorDomain, jsonCodeOfKind(kind), info);
    if (underlyingError)
        error.setUnderlyingError(*underlyingError);
    return error;
}

std::optional<QMJSONCodingError> QMJSONCodingError::fromError(const QMError& error)
{
    if (error.domain() != QMCocoaErrorDomain || !error.userInfo().contains(QMJSONCodingErrorKindKey))
        return std::nullopt;
    const QVariantMap& info = error.userInfo();
    int kind = info.value(QMJSONCodingErrorKindKey).toInt();
    if (kind < 0 || kind > static_cast<int>(QMJSONCodingErrorKind::invalidValue))
        return std::nullopt;
    QMJSONCodingError result;
    result.kind = static_cast<QMJSONCodingErrorKind>(kind);
    result.codingPath = jsonPathFromVariant(info.value(QMJSONCodingPathKey).toList());
    result.typeName = info.value(QMJSONCodingTypeNameKey).toString();
    result.debugDescription = info.value(QMJSONDebugDescriptionKey).toString();
    QMJSONCodingPath missing = jsonPathFromVariant(info.value(jsonMissingKeyKey).toList());
    if (!missing.isEmpty())
        result.missingKey = missing.first();
    result.underlyingError = error.underlyingError();
    return result;
}

// ---- Key conversion ----------------------------------------------------------

namespace {

bool isSnakeCaseUpper(QChar c)
{
    QChar::Category category = c.category();
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase;
}

bool isSnakeCaseLower(QChar c)
{
    return c.category() == QChar::Letter_Lowercase;
}

} // namespace

QString QMJSONConvertToSnakeCase(const QString& name)
{
    if (name.isEmpty())
        return name;
    const qsizetype end = name.size();
    QStringList words;
    qsizetype wordStart = 0;
    qsizetype search = 1;
    while (true) {
        qsizetype upper = search;
        while (upper < end && !isSnakeCaseUpper(name[upper]))
            ++upper;
        if (upper >= end)
            break;
        words.append(name.mid(wordStart, upper - wordStart));
        qsizetype lower = upper;
        while (lower < end && !isSnakeCaseLower(name[lower]))
            ++lower;
        if (lower >= end) {
            wordStart = upper;
            break;
        }
        if (lower == upper + 1) {
            wordStart = upper;
        } else {
            // A run of capitals is a word of its own, up to the capital
            // that starts the next word.
            words.append(name.mid(upper, lower - 1 - upper));
            wordStart = lower - 1;
        }
        search = lower + 1;
    }
    words.append(name.mid(wordStart));
    for (QString& word : words)
        word = word.toLower();
    return words.join(QLatin1Char('_'));
}

std::string QMJSONConvertToSnakeCase(const std::string& utf8)
{
    return QMJSONConvertToSnakeCase(QString::fromStdString(utf8)).toStdString();
}

QString QMJSONConvertFromSnakeCase(const QString& key)
{
    if (key.isEmpty())
        return key;
    qsizetype first = 0;
    while (first < key.size() && key[first] == QLatin1Char('_'))
        ++first;
    if (first == key.size())
        return key;
    qsizetype last = key.size() - 1;
    while (last > first && key[last] == QLatin1Char('_'))
        --last;
    const QString leading = key.left(first);
    const QString trailing = key.mid(last + 1);
    const QString middle = key.mid(first, last + 1 - first);
    const QStringList pieces = middle.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (pieces.size() <= 1)
        return key;
    QString joined = pieces.first().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        joined += piece.left(1).toUpper() + piece.mid(1).toLower();
    }
    return leading + joined + trailing;
}

std::string QMJSONConvertFromSnakeCase(const std::string& utf8)
{
    // Keys without "_" are the common case; they never change.
    if (utf8.find('_') == std::string::npos)
        return utf8;
    return QMJSONConvertFromSnakeCase(QString::fromStdString(utf8)).toStdString();
}

QString qm_json_detail::shortTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
    // Drop template arguments, then namespaces.
    qsizetype angle = name.indexOf(QLatin1Char('<'));
    if (angle >= 0)
        name.truncate(angle);
    qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    if (colon >= 0)
        name = name.mid(colon + 2);
    return name;
}
