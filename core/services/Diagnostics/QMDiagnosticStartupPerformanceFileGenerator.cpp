// Writing "startupPerformance.json": launches newest first, each with its duration and aligned
// checkpoint lines.
#include "core/services/Diagnostics/QMDiagnosticStartupPerformanceFileGenerator.h"

#include "core/services/Diagnostics/QMDiagnosticFileWriting.h"

#include <algorithm>

// Fetches startup timing records through a context, sorts them, formats each as text and writes
// them as a JSON array. Fetching and formatting run inside the context's block and leave plain
// entries behind; the JSON is built and written after it.
QMDiagnosticStartupPerformanceFileGenerator::QMDiagnosticStartupPerformanceFileGenerator()
    : QMDiagnosticStartupPerformanceFileGenerator(QMDiagnosticSharedDataModelContext)
{
}

QMDiagnosticStartupPerformanceFileGenerator::QMDiagnosticStartupPerformanceFileGenerator(
    QMDiagnosticContextProvider provider)
    : m_contextProvider(std::move(provider))
{
}

nlohmann::json QMDiagnosticStartupPerformanceFileGenerator::StartupEntry::toJSON() const
{
    // nlohmann::json sorts members by key, so the order of these assignments does not show in the
    // file. Null strings and invalid dates are left out, while "duration" and "checkpoints" are
    // always present, the latter possibly as an empty array.
    nlohmann::json object = nlohmann::json::object();
    if (!version.isNull())
        object["version"] = version.toStdString();
    if (date.isValid())
        object["date"] = date.toUTC().toString(Qt::ISODate).toStdString();
    object["duration"] = duration.toStdString();
    if (!notes.isNull())
        object["notes"] = notes.toStdString();
    nlohmann::json lines = nlohmann::json::array();
    for (const QString& line : checkpoints)
        lines.push_back(line.toStdString());
    object["checkpoints"] = lines;
    return object;
}

QString QMDiagnosticStartupPerformanceFileGenerator::formatSeconds(double seconds)
{
    // QString::number never uses the user's locale.
    return QString::number(seconds, 'f', 2) + QLatin1Char('s');
}

QString QMDiagnosticStartupPerformanceFileGenerator::checkpointLine(const QMStartupTimingCheckpoint& checkpoint)
{
    // The last argument cuts names that are too long, colon included, so the times stay aligned. A
    // checkpoint "Load" at 1.5 seconds, 0.25 after the previous one, gives "Load:" padded to the
    // width, then " 1.50s (+0.25s)".
    const QString label
        = (checkpoint.name + QLatin1Char(':')).leftJustified(checkpointNameWidth, QLatin1Char(' '), true);
    return label + QLatin1Char(' ') + formatSeconds(checkpoint.timeFromStart) + QStringLiteral(" (+")
        + formatSeconds(checkpoint.timeFromPreviousCheckpoint) + QLatin1Char(')');
}

QMDiagnosticStartupPerformanceFileGenerator::StartupEntry QMDiagnosticStartupPerformanceFileGenerator::entryForRecord(
    const QMStartupTimingRecord& record)
{
    StartupEntry entry;
    entry.version = record.version;
    entry.date = record.launchDate;
    entry.notes = record.notes;
    entry.duration = formatSeconds(record.totalDuration);
    for (const QMStartupTimingCheckpoint& checkpoint : record.checkpoints)
        entry.checkpoints.append(checkpointLine(checkpoint));
    return entry;
}

QMStatus QMDiagnosticStartupPerformanceFileGenerator::generateFileAtURL(const QUrl& url)
{
    std::unique_ptr<QMManagedObjectContext> context = m_contextProvider ? m_contextProvider() : nullptr;
    // Having no context counts as success: no file is written and no error reaches the log.
    if (!context)
        return {};

    // The block cannot return a status, so the error and the entries are handed out through these
    // variables.
    std::optional<QMError> fetchError;
    QList<StartupEntry> entries;
    context->performAndWait([&] {
        QMResult<QList<QMStartupTimingRecord>> records = QMStartupTimingSource::fetchRecords(*context);
        if (!records) {
            fetchError = records.error();
            return;
        }
        QList<QMStartupTimingRecord> sorted = records.value();
        // Newest launch first; launches without a date last.
        std::stable_sort(
            sorted.begin(), sorted.end(), [](const QMStartupTimingRecord& a, const QMStartupTimingRecord& b) {
                // Two launches without a date compare as equal, and the stable sort then keeps
                // them in the order they were fetched.
                if (a.launchDate.isValid() != b.launchDate.isValid())
                    return a.launchDate.isValid();
                return a.launchDate > b.launchDate;
            });
        for (const QMStartupTimingRecord& record : sorted)
            entries.append(entryForRecord(record));
    });
    // Returning before the write leaves the target untouched after a failed fetch. A fetch that
    // finds no records still writes an empty array.
    if (fetchError)
        return *fetchError;

    nlohmann::json list = nlohmann::json::array();
    for (const StartupEntry& entry : entries)
        list.push_back(entry.toJSON());
    return QMDiagnosticWriteJSON(list, url);
}
