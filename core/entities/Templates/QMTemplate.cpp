// Creating templates and the values they show.

#include "core/entities/Templates/QMTemplate.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMPreviewColors.h"
#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Keeps the milliseconds as a fraction, so 1700000000250 ms becomes 1700000000.25 and templates
// made within the same second still sort apart.
double secondsSince1970(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

void QMTemplate::awakeFromInsert()
{
    _QMTemplate::awakeFromInsert();
    // Read once, so the modified date and the order of a new template come from the same instant.
    const QDateTime now = QMClock::currentDateUtc();
    if (userModifiedDate().isNull())
        setUserModifiedDate(now);
    if (uuid().isNull())
        setUuid(QMHyphenatedUUIDString());
    setOrderValue(secondsSince1970(now));
}

QMTemplate* QMTemplate::placeholderTemplate(const QString& uuid, platform::ManagedObjectContext& context)
{
    QMTemplate* placeholder = insertInManagedObjectContext(&context);
    // Replaces the uuid given at insertion, so that templateWith finds this record under the
    // identifier that was asked for.
    placeholder->setUuid(uuid);
    placeholder->setIsPlaceholderValue(true);
    return placeholder;
}

QMTemplate* QMTemplate::createUserCreatedTemplateWithOrder(platform::ManagedObjectContext& context)
{
    QMTemplate* created = insertInManagedObjectContext(&context);
    QMLogInfo("%@", QStringLiteral("Creating a new user template"));
    // Seconds grow with time, so a new template lands after the earlier ones in an ascending list.
    created->setOrderValue(secondsSince1970(QMClock::currentDateUtc()));
    return created;
}

QMTemplate* QMTemplate::userCreatedCopy()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return nullptr;
    QMTemplate* copy = insertInManagedObjectContext(context);
    // Order and userModifiedDate are copied too, replacing the values from insertion, so the copy
    // starts at its source's place in the order.
    for (const QString& key :
        { QMTemplateAttributes::uuid(), QMTemplateAttributes::title(), QMTemplateAttributes::richTextJSON(),
            QMTemplateAttributes::journalName(), QMTemplateAttributes::journalSyncID(), QMTemplateAttributes::tags(),
            QMTemplateAttributes::defaultMedia(), QMTemplateAttributes::order(), QMTemplateAttributes::isSuggested(),
            QMTemplateAttributes::isPlaceholder(), QMTemplateAttributes::userModifiedDate(),
            QMTemplateAttributes::galleryTemplateID(), QMTemplateAttributes::galleryTemplateName(),
            QMTemplateAttributes::symbolName(), QMTemplateAttributes::hexColor(), QMTemplateAttributes::imageURL(),
            QMTemplateAttributes::imageIdentifier() })
        copy->setValueForKey(key, valueForKey(key));
    // These must follow the loop, which has just copied the source's uuid and isSuggested. With
    // the old uuid two records would answer to one identifier. Still marked as suggested, the copy
    // would belong to no category and be deleted by deleteAbandonedSuggestedTemplates.
    copy->setUuid(QMHyphenatedUUIDString());
    copy->setIsSuggestedValue(false);
    copy->setGalleryTemplateID(galleryTemplateID());
    copy->setGalleryTemplateName(galleryTemplateName());
    // Overrides the title copied above. Without a gallery name the title ends up unset and
    // displayTitle shows its fallback.
    copy->setTitle(galleryTemplateName());
    return copy;
}

QString QMTemplate::displayTitle()
{
    const QString stored = title();
    if (!stored.isEmpty())
        return stored;
    return QMCoreLocalizedString(
        QStringLiteral("Untitled"), QStringLiteral("Backup title to display in case title doesn't exist for template"));
}

// For example, "#FF8800" loses its "#", passes the pattern and is read as 16746496, which is
// 0xFF8800.
QColor QMTemplate::displayColor()
{
    const QColor fallback = qmi_quillmarkBlue();
    QString text = hexColor();
    if (text.isNull())
        return fallback;
    text.remove(QLatin1Char('#'));
    // Stricter than toLongLong, which would also take a "0x" prefix or leading spaces; such text
    // gets the fallback colour.
    static const QRegularExpression signedHex(QStringLiteral("^[+-]?[0-9A-Fa-f]+$"));
    if (text.isEmpty() || !signedHex.match(text).hasMatch())
        return fallback;
    bool ok = false;
    // The pattern does not limit the length, so `ok` catches numbers too large for 64 signed bits,
    // such as "8000000000000000".
    const qlonglong value = text.toLongLong(&ok, 16);
    if (!ok)
        return fallback;
    // Going through an unsigned type keeps the low 32 bits of a negative number: "-1" becomes
    // 0xFFFFFFFF, which is white.
    return RGBHex(static_cast<uint32_t>(static_cast<qulonglong>(value)));
}

// Traced on "Title\n\n\nBody\n": the run of newlines shrinks to one, the last newline is trimmed,
// and cutting after the first break leaves "Body".
QString QMTemplate::plainTextContent()
{
    const QString json = richTextJSON();
    if (json.isNull())
        return {};
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    if (!document)
        return {};
    QString text = QMRichTextFromDocument::attributedString(*document).string();
    // A run must start with a newline, so a zero-width space or object placeholder inside a line
    // stays, while one at the start of a later line is dropped. Ordinary spaces are not part of a
    // run.
    static const QRegularExpression blankRuns(QStringLiteral("\n[\\x{200B}\n\\x{FFFC}]+"));
    text.replace(blankRuns, QStringLiteral("\n"));
    qsizetype start = 0;
    qsizetype end = text.size();
    // Trimming has to come before the first line is cut. Otherwise a leading newline would count
    // as an empty first line, and "\nTitle\nBody" would keep its title.
    while (start < end && text.at(start) == QLatin1Char('\n'))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char('\n'))
        --end;
    text = text.mid(start, end - start);
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    // A text of a single line has no break to cut at and is returned whole.
    return firstBreak < 0 ? text : text.mid(firstBreak + 1);
}
