// Writing "diagnostics.txt": the system section, the journal and store statistics with account
// state, and custom sections.
#include "core/services/Diagnostics/QMDiagnosticSummaryFileGenerator.h"

#include "core/services/Diagnostics/QMDiagnosticFileSize.h"
#include "core/services/Diagnostics/QMDiagnosticFileWriting.h"
#include "core/services/Diagnostics/QMDiagnosticServices.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLogArgument.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Users/QMUser.h"

#include "platform/objectstore/predicate/Expression.h"

#include <QLocale>
#include <QTimeZone>

#include <limits>

namespace {

using platform::Expression;

// What a failed count prints: the platform's "not found" marker.
constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

// Fills "%1".."%9" in one pass, so a value that itself holds "%2" stays as
// it is.
QString line(const QString& format, const QStringList& values)
{
    QString text;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size() && format.at(i + 1).isDigit()) {
            const int index = format.at(i + 1).digitValue() - 1;
            if (index >= 0 && index < values.size()) {
                text += values.at(index);
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

QString dateText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? qmDescription(value.toDateTime()) : QStringLiteral("(null)");
}

QString textOrNull(const QString& value)
{
    return value.isNull() ? QStringLiteral("(null)") : value;
}

QString boolNumber(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

qint64 countOf(platform::ManagedObjectContext& context, platform::FetchRequest request,
    const std::optional<platform::Predicate>& predicate = std::nullopt)
{
    request.predicate = predicate;
    request.resultType = platform::FetchRequestResultType::Count;
    QMResult<qint64> count = context.countForFetchRequest(request);
    return count ? count.value() : kNotFound;
}

} // namespace

const QString& QMDiagnosticSummaryFileGenerator::separator()
{
    static const QString text = QString(28, QLatin1Char('-')) + QLatin1Char('\n');
    return text;
}

std::shared_ptr<QMStoreStack> QMDiagnosticSummaryFileGenerator::dataModel() const
{
    std::lock_guard lock(m_mutex);
    return m_dataModel;
}

void QMDiagnosticSummaryFileGenerator::setDataModel(std::shared_ptr<QMStoreStack> dataModel)
{
    std::lock_guard lock(m_mutex);
    m_dataModel = std::move(dataModel);
}

QMap<QString, QString> QMDiagnosticSummaryFileGenerator::customSections() const
{
    std::lock_guard lock(m_mutex);
    return m_customSections;
}

void QMDiagnosticSummaryFileGenerator::setCustomSections(const QMap<QString, QString>& sections)
{
    std::lock_guard lock(m_mutex);
    m_customSections = sections;
}

QString QMDiagnosticSummaryFileGenerator::generateSystemSection() const
{
    QString text = QStringLiteral("System\n") + separator();
    text += line(QStringLiteral("App: %1 %2.%3 Core %4\n"),
        { QMProductName(), QMProductVersion(), QMProductBuildNumber(), QMCoreBuildNumber() });
    text += line(QStringLiteral("OS: %1 %2\n"), { QMOpSystemName(), QMOpSystemVersion() });
    text += line(QStringLiteral("Device: %1 %2\n"), { QMDeviceType(), QMDeviceModel() });
    text += line(QStringLiteral("Device ID: %1\n"), { QMDeviceIdentifier() });
    text += line(QStringLiteral("Locale: %1\n"), { QLocale::system().name() });
    text += line(QStringLiteral("Time Zone: %1\n"), { QString::fromUtf8(QTimeZone::systemTimeZoneId()) });
    text += line(QStringLiteral("Disk: %1 (%2 free)\n"),
        { QMDiagnosticFileSizeString(QMDiskSpaceTotal()), QMDiagnosticFileSizeString(QMDiskSpaceFree()) });
    return text;
}

QString QMDiagnosticSummaryFileGenerator::generateJournalSection() const
{
    QString text = QStringLiteral("Journal Statistics\n") + separator();
    std::shared_ptr<QMStoreStack> model = dataModel();
    if (!model)
        return text;
    std::unique_ptr<QMManagedObjectContext> context
        = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    if (!context)
        return text;

    context->performAndWait([&] {
        const qint64 journals = countOf(*context, QMJournal::fetchRequest());
        const qint64 tags = countOf(*context, QMTag::fetchRequest());
        const qint64 entries = countOf(*context, QMEntry::fetchRequest());
        const qint64 withAttachments = countOf(*context, QMEntry::fetchRequest(),
            Expression::keyPath(QMEntryRelationships::attachments() + QStringLiteral(".@count")).greaterThan(0));
        const qint64 starred = countOf(
            *context, QMEntry::fetchRequest(), Expression::keyPath(QMEntryAttributes::starred()).equalTo(true));

        QVariant firstDate;
        QVariant lastDate;
        platform::FetchRequest dates = QMEntry::fetchRequest();
        dates.sortDescriptors = { { QMEntryAttributes::modifiedDate(), true } };
        dates.resultType = platform::FetchRequestResultType::Dictionaries;
        dates.propertiesToFetch = { QMEntryAttributes::modifiedDate() };
        if (QMResult<platform::FetchRequestResult> rows = context->executeFetchRequest(dates);
            rows && !rows->dictionaries.isEmpty()) {
            firstDate = rows->dictionaries.first().value(QMEntryAttributes::modifiedDate());
            lastDate = rows->dictionaries.last().value(QMEntryAttributes::modifiedDate());
        }

        QMJournal* trash = QMJournal::existingTrashJournalInContext(*context);
        QMUser* user = QMUser::currentUserInContext(*context);

        text += line(QStringLiteral("Journal Count: %1\n"), { QString::number(journals) });
        text += line(QStringLiteral("Entry Count: %1\n"), { QString::number(entries) });
        text += line(QStringLiteral("Entries with Attachments Count: %1\n"), { QString::number(withAttachments) });
        text += line(QStringLiteral("Starred Count: %1\n"), { QString::number(starred) });
        text += line(QStringLiteral("Tag Count: %1\n"), { QString::number(tags) });
        text += line(QStringLiteral("First Entry: %1\n"), { dateText(firstDate) });
        text += line(QStringLiteral("Last Entry: %1\n"), { dateText(lastDate) });
        text += QStringLiteral("\n");
        text += QStringLiteral("Account\n") + separator();
        text += line(QStringLiteral("Signed In: %1\n"), { boolNumber(user != nullptr) });
        text += line(QStringLiteral("User ID: %1\n"), { textOrNull(user ? user->userID() : QString()) });
        text += line(QStringLiteral("Has Local Encryption Key: %1\n"),
            { boolNumber(QMDiagnosticServices::localMasterKeyExists()) });
        if (trash) {
            text += line(QStringLiteral("Trash journal: %1, Local only? : %2, Hidden? : %3\n"),
                { textOrNull(trash->name()), boolNumber(trash->localOnlyValue()), boolNumber(trash->hiddenValue()) });
        } else {
            text += QStringLiteral("No trash journal") + QStringLiteral("\n");
        }
    });
    return text;
}

QString QMDiagnosticSummaryFileGenerator::generateCustomSection() const
{
    QString text;
    const QMap<QString, QString> sections = customSections();
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!text.isEmpty())
            text += QStringLiteral("\n");
        text += it.key() + QStringLiteral("\n") + separator() + it.value() + QStringLiteral("\n");
    }
    return text;
}

void QMDiagnosticSummaryFileGenerator::appendSection(const QString& section, QString& target)
{
    if (!section.isEmpty() && !target.isEmpty())
        target += QStringLiteral("\n");
    target += section;
}

QString QMDiagnosticSummaryFileGenerator::summaryText() const
{
    QString text;
    appendSection(generateSystemSection(), text);
    appendSection(generateJournalSection(), text);
    appendSection(generateCustomSection(), text);
    return text;
}

QMStatus QMDiagnosticSummaryFileGenerator::generateFileAtURL(const QUrl& url)
{
    return QMDiagnosticWriteData(summaryText().toUtf8(), url);
}
