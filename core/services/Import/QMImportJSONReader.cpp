// The streaming reader of export documents: one event handler for both
// passes, over a stream buffer that reads the device in large pieces and
// bounds every string.

#include "core/services/Import/QMImportJSONReader.h"

#include "core/services/Import/QMImportJSONStringCap.h"
#include "core/services/Import/QMImporterError.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <istream>
#include <limits>
#include <optional>
#include <streambuf>
#include <vector>

namespace {

// A whole number that fits in 64 bits is an integer, as Qt's reader makes it.
QVariant importNumberVariant(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isfinite(value) && std::trunc(value) == value && value >= -limit && value < limit)
        return QVariant(qlonglong(value));
    return QVariant(value);
}

using ImportJSON = nlohmann::json;

// Follows the document's structure: depth 1 is inside the root object,
// depth 2 inside an "entries" array, depth 3 inside an entry object.
class ImportJSONEvents : public nlohmann::json_sax<ImportJSON> {
public:
    // `deliver` set: the entry objects of the `entriesKey`-th "entries" are
    // built and handed over; else the document is surveyed.
    ImportJSONEvents(int entriesKey, const std::function<QMStatus(QVariantMap&&)>* deliver)
        : m_targetKey(entriesKey)
        , m_deliver(deliver)
    {
    }

    QMImportJSONReader::Survey survey;
    bool rootIsObject = false;
    qint64 rootKeys = 0;
    bool entriesIsArray = false;
    bool allObjects = true;
    std::optional<QMError> error;

    bool null() override { return scalar(QVariant::fromValue(nullptr)); }
    bool boolean(bool value) override { return scalar(QVariant(value)); }
    bool number_integer(number_integer_t value) override { return scalar(QVariant(qlonglong(value))); }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (value <= number_unsigned_t(std::numeric_limits<qint64>::max()))
            return scalar(QVariant(qlonglong(value)));
        return scalar(importNumberVariant(double(value)));
    }
    bool number_float(number_float_t value, const string_t&) override { return scalar(importNumberVariant(value)); }
    bool string(string_t& value) override
    {
        const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        beginValue(false, false, &text);
        if (building())
            add(QVariant(text));
        return true;
    }
    bool binary(binary_t&) override { return scalar(QVariant()); }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override
    {
        if (m_depth == 1) {
            ++rootKeys;
            m_rootKeyIsEntries = name == "entries";
        } else if (m_depth == 3 && m_inEntries) {
            m_key = QString::fromUtf8(name.data(), qsizetype(name.size()));
        }
        if (building())
            m_frames.back().key = QString::fromUtf8(name.data(), qsizetype(name.size()));
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override
    {
        error = QMError::withDescription(
            QMImportJSONErrorDomain, QMImportJSONErrorCode(failure.id), QString::fromUtf8(failure.what()));
        return false;
    }

private:
    struct Frame {
        bool isObject = true;
        QVariantMap object;
        QVariantList array;
        QString key;
    };

    bool building() const { return m_deliver && !m_frames.empty(); }

    // Root-level bookkeeping of a value that begins at the current depth;
    // `text` is the value when it is a string.
    void beginValue(bool isObject, bool isArray, const QString* text = nullptr)
    {
        if (m_depth == 0) {
            rootIsObject = isObject;
        } else if (m_depth == 1 && rootIsObject && m_rootKeyIsEntries) {
            ++m_entriesKeys;
            survey.entriesKey = m_entriesKeys;
            survey.entryCount = 0;
            survey.identifiers.clear();
            entriesIsArray = isArray;
            allObjects = true;
            m_inEntries = isArray;
            m_rootKeyIsEntries = false;
        } else if (m_depth == 2 && m_inEntries) {
            ++survey.entryCount;
            if (!isObject)
                allObjects = false;
            m_identifier.reset();
            m_key.clear();
        } else if (m_depth == 3 && m_inEntries && m_key == QLatin1String("uuid")) {
            // A later "uuid" of the same object replaces an earlier one.
            m_identifier = text ? std::optional<QString>(*text) : std::nullopt;
        }
    }

    bool scalar(QVariant value)
    {
        beginValue(false, false);
        if (building())
            add(std::move(value));
        return true;
    }

    bool open(bool isObject)
    {
        if (m_depth >= QMImportJSONReader::maximumDepth) {
            error = QMError::withDescription(QMImportJSONErrorDomain, QMImportJSONTooDeepError,
                QStringLiteral("The document nests its values more than %1 deep.")
                    .arg(QMImportJSONReader::maximumDepth));
            return false;
        }
        beginValue(isObject, !isObject);
        const bool entryBegins = m_depth == 2 && m_inEntries && isObject && m_deliver && m_entriesKeys == m_targetKey;
        ++m_depth;
        if (entryBegins || building())
            m_frames.push_back(Frame { isObject, {}, {}, {} });
        return true;
    }

    bool close()
    {
        --m_depth;
        if (m_depth == 1)
            m_inEntries = false;
        if (m_depth == 2 && m_inEntries && !m_deliver && m_identifier && !m_identifier->isEmpty())
            survey.identifiers.append(*m_identifier);
        if (!building())
            return true;
        Frame done = std::move(m_frames.back());
        m_frames.pop_back();
        if (!m_frames.empty()) {
            add(done.isObject ? QVariant(std::move(done.object)) : QVariant(std::move(done.array)));
            return true;
        }
        QMStatus handled = (*m_deliver)(std::move(done.object));
        if (!handled) {
            error = handled.error();
            return false;
        }
        return true;
    }

    void add(QVariant value)
    {
        Frame& top = m_frames.back();
        if (top.isObject)
            top.object.insert(top.key, std::move(value));
        else
            top.array.append(std::move(value));
    }

    const int m_targetKey;
    const std::function<QMStatus(QVariantMap&&)>* m_deliver;
    int m_depth = 0;
    int m_entriesKeys = 0;
    bool m_rootKeyIsEntries = false;
    bool m_inEntries = false;
    // The current key of the entry object being read, and its "uuid".
    QString m_key;
    std::optional<QString> m_identifier;
    // The containers of the entry object being built, outermost first.
    std::vector<Frame> m_frames;
};

// Runs the parser over the device from where it stands; false when it
// stopped early (`events.error` says why).
bool importParse(QIODevice& input, ImportJSONEvents& events)
{
    QMImportJSONStringCap buffer(input, QMImportJSONReader::maximumStringUnits + 1);
    std::istream stream(&buffer);
    return ImportJSON::sax_parse(stream, &events);
}

} // namespace

QMResult<QMImportJSONReader::Survey> QMImportJSONReader::survey(QIODevice& input)
{
    ImportJSONEvents events(0, nullptr);
    if (!importParse(input, events))
        return events.error.value_or(
            QMError::withDescription(QMImportJSONErrorDomain, QMImportJSONUnknownError, QString()));
    if (!events.rootIsObject || events.rootKeys == 0 || events.survey.entriesKey == 0 || !events.entriesIsArray
        || !events.allObjects)
        return QMImporterErrorMake(QMImporterError::parsedJSONIncorrect);
    return events.survey;
}

QMStatus QMImportJSONReader::readEntries(
    QIODevice& input, qint64 start, const Survey& survey, const std::function<QMStatus(QVariantMap&&)>& entry)
{
    if (!input.seek(start))
        return QMImporterErrorMake(QMImporterError::streamCreationError);
    ImportJSONEvents events(survey.entriesKey, &entry);
    if (!importParse(input, events))
        return events.error.value_or(
            QMError::withDescription(QMImportJSONErrorDomain, QMImportJSONUnknownError, QString()));
    return {};
}
