// The background session's task table: one JSON file per identifier, loaded and saved atomically
// without credential headers.
#include "core/sync/NetServices/Sessions/QMURLSessionTaskTable.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "platform/foundation/Archives/QMBase64.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace {

// Stores task records as JSON and reads them back under strict limits. save() writes the layout
// that load() expects: a version and an array of task objects, with bodies in Base64 and headers
// as name and value pairs. load() builds the records one by one and returns an empty list at the
// first entry that breaks a rule, so a caller does not get part of a table. The path is fixed by
// the constructor, and both directions share the same test for credential headers.
constexpr qint64 kTaskTableMaxBytes = 8 * 1024 * 1024;
constexpr size_t kTaskTableMaxTasks = 4096;
constexpr int kTaskTableVersion = 1;

bool isHTTPToken(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 256)
        return false;
    static const QByteArray extra = "!#$%&'*+-.^_`|~";
    // The cast matters: std::isalnum is undefined for a negative char, which bytes above 127 can
    // be.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !extra.contains(c))
            return false;
    return true;
}

// An empty value is allowed. Line breaks are refused because they would end the header line and
// start another one in the request.
bool isHeaderValue(const QByteArray& value)
{
    if (value.size() > 8192)
        return false;
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

// A missing key gives an empty string and leaves ok alone; a wrong type or too many bytes clears
// it. ok is never set back to true, so one flag can collect the result of several calls.
std::string taskTableString(const nlohmann::json& object, const char* key, size_t maximum, bool* ok)
{
    auto it = object.find(key);
    if (it == object.end())
        return {};
    if (!it->is_string() || it->get_ref<const std::string&>().size() > maximum) {
        *ok = false;
        return {};
    }
    return it->get<std::string>();
}

} // namespace

QMURLSessionTaskTable::QMURLSessionTaskTable(const QString& containerDirectory, const QString& sessionIdentifier)
{
    // The identifier names a file: keep it readable when it is plainly safe,
    // otherwise use its digest.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"));
    QString name = sessionIdentifier;
    // The pattern admits 1 to 128 characters and no slash, and the first must be a letter or
    // digit. "sync.entries" keeps its name, while "a/b" and "a..b" are replaced by their digest.
    if (!safe.match(name).hasMatch() || name.contains(QStringLiteral("..")))
        name = qm_SHA256(sessionIdentifier.toUtf8());
    m_path = QDir(containerDirectory).filePath(QStringLiteral("URLSessions/") + name + QStringLiteral(".json"));
}

bool QMURLSessionTaskTable::isCredentialHeader(const QByteArray& name)
{
    // HTTP header names ignore case, so the comparison is made in lower case.
    const QByteArray lower = name.toLower();
    return lower == "authorization" || lower == "cookie" || lower == "proxy-authorization";
}

std::vector<QMURLSessionTaskRecord> QMURLSessionTaskTable::load() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kTaskTableMaxBytes)
        return {};
    // One byte more than the limit is requested, so a file that grew after the size check is still
    // noticed.
    const QByteArray bytes = file.read(kTaskTableMaxBytes + 1);
    if (bytes.size() > kTaskTableMaxBytes)
        return {};
    // With exceptions turned off, malformed text yields a discarded value, which fails the
    // is_object() test below. That test must come first, since value() throws on anything but an
    // object.
    const nlohmann::json root
        = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!root.is_object() || root.value("version", nlohmann::json()) != kTaskTableVersion)
        return {};
    auto tasks = root.find("tasks");
    if (tasks == root.end() || !tasks->is_array() || tasks->size() > kTaskTableMaxTasks)
        return {};
    std::vector<QMURLSessionTaskRecord> records;
    for (const nlohmann::json& entry : *tasks) {
        if (!entry.is_object())
            return {};
        bool ok = true;
        QMURLSessionTaskRecord record;
        const auto kind = entry.find("kind");
        // An unsigned number too large for int64_t turns negative in the conversion and is refused
        // by the lower bound.
        if (kind == entry.end() || !kind->is_number_integer() || kind->get<int64_t>() < 0 || kind->get<int64_t>() > 2)
            return {};
        record.kind = static_cast<int>(kind->get<int64_t>());
        record.request.method = QByteArray::fromStdString(taskTableString(entry, "method", 32, &ok));
        // Strict mode makes a malformed URL invalid instead of repairing it, so the isValid() test
        // below can refuse it.
        record.request.url = QUrl(QString::fromStdString(taskTableString(entry, "url", 8192, &ok)), QUrl::StrictMode);
        record.uploadFilePath = QString::fromStdString(taskTableString(entry, "uploadFile", 4096, &ok));
        record.taskDescription = QString::fromStdString(taskTableString(entry, "description", 64 * 1024, &ok));
        const std::optional<QByteArray> body = QMBase64Decode(taskTableString(entry, "body", 4 * 1024 * 1024, &ok));
        const auto timeout = entry.find("timeout");
        // The one check of ok for all the strings read above. A missing method or URL is caught
        // here too, since the empty string is neither a token nor a valid URL.
        if (!ok || !body || !isHTTPToken(record.request.method) || !record.request.url.isValid()
            || (record.request.url.scheme() != QLatin1String("https")
                && record.request.url.scheme() != QLatin1String("http"))
            || record.request.url.host().isEmpty())
            return {};
        // Kind 1 needs an absolute upload path; for the other kinds the path is kept as read.
        if (record.kind == 1 && !QDir::isAbsolutePath(record.uploadFilePath))
            return {};
        if (timeout == entry.end() || !timeout->is_number() || timeout->get<double>() <= 0
            || timeout->get<double>() > 86400)
            return {};
        record.request.body = *body;
        record.request.timeout = std::chrono::milliseconds(static_cast<qint64>(timeout->get<double>() * 1000));
        const auto headers = entry.find("headers");
        if (headers != entry.end()) {
            if (!headers->is_array() || headers->size() > 64)
                return {};
            for (const nlohmann::json& pair : *headers) {
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                    return {};
                const QByteArray name = QByteArray::fromStdString(pair[0].get<std::string>());
                const QByteArray value = QByteArray::fromStdString(pair[1].get<std::string>());
                // save() leaves credential headers out, so finding one means the file did not come
                // from it unchanged, and the whole table is dropped.
                if (!isHTTPToken(name) || !isHeaderValue(value) || isCredentialHeader(name))
                    return {};
                record.request.headers.append({ name, value });
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

QMStatus QMURLSessionTaskTable::save(const std::vector<QMURLSessionTaskRecord>& records) const
{
    // No tasks means no file: load() gives an empty list for a missing file as well. The result of
    // the removal is not reported.
    if (records.empty()) {
        QFile::remove(m_path);
        return {};
    }
    nlohmann::json tasks = nlohmann::json::array();
    for (const QMURLSessionTaskRecord& record : records) {
        // Starts as an explicit array so that a request without headers is written as []. A
        // default JSON value would be null, which load() refuses.
        nlohmann::json headers = nlohmann::json::array();
        for (const auto& [name, value] : record.request.headers)
            if (!isCredentialHeader(name))
                headers.push_back({ name.toStdString(), value.toStdString() });
        // Braced pairs that each begin with a string become a JSON object. The keys must match
        // those read in load().
        tasks.push_back({
            { "kind", record.kind },
            { "method", record.request.method.toStdString() },
            { "url", record.request.url.toString(QUrl::FullyEncoded).toStdString() },
            { "headers", headers },
            { "body", QMBase64Encode(record.request.body).toStdString() },
            { "uploadFile", record.uploadFilePath.toStdString() },
            { "description", record.taskDescription.toStdString() },
            { "timeout", static_cast<double>(record.request.timeout.count()) / 1000.0 },
        });
    }
    const nlohmann::json root = { { "version", kTaskTableVersion }, { "tasks", tasks } };
    // The URLSessions directory may not exist before the first save; mkpath() also succeeds when
    // it is already there.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return QMError::withDescription(
            QMCocoaErrorDomain, QMFileWriteUnknownError, QStringLiteral("Could not create %1").arg(m_path));
    return platform::AtomicFile::write(m_path, QByteArray::fromStdString(root.dump()), 0600);
}
