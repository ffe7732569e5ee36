// Results sections identified by key: objects, positions, and the month date of a section key.
#include "core/services/Lists/QMFetchedResultsSection.h"

#include "core/services/Lists/QMFetchedResultsController.h"
#include "core/services/Lists/QMResultPosition.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Transformers/QMValueTransformer.h"
#include "core/foundation/Dates/QMCalendar.h"

#include <QCalendar>
#include <QLocale>

namespace {

// Gives a list section its identity, objects, position and title, all starting from its key. The
// pinned and recent keys map to fixed localised titles, while an (era, year, month) key first
// becomes a date and then a month title. One text form of the key serves both the hash and the
// description. The section refers to its controller weakly, so a position is answered only while
// something else keeps that controller alive.
const QString kLongMonthTransformerName = QStringLiteral("QMLongMonthDateTransformer");

QString sectionKeyText(const QVariant& key)
{
    // QVariant::toString() gives no text for a list of numbers, so month keys are written out
    // here; otherwise they would all share one hash. The key [1, 2024, 3] becomes "(1, 2024, 3)".
    if (key.metaType() == QMetaType::fromType<QList<qint64>>()) {
        QStringList parts;
        for (qint64 index : key.value<QList<qint64>>())
            parts.append(QString::number(index));
        return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return key.isValid() ? key.toString() : QStringLiteral("(null)");
}

} // namespace

QMFetchedResultsSection::QMFetchedResultsSection(QVariant sectionKey)
    : m_sectionKey(std::move(sectionKey))
{
}

QMFetchedResultsSection::~QMFetchedResultsSection() = default;

std::shared_ptr<QMFetchedResultsSection> QMFetchedResultsSection::sectionWithKey(
    const QVariant& sectionKey, const std::shared_ptr<QMFetchedResultsController>& controller)
{
    auto section = std::make_shared<QMFetchedResultsSection>(sectionKey);
    section->setController(controller);
    return section;
}

qint64 QMFetchedResultsSection::numberOfObjects() const
{
    return m_objects.size();
}

QList<platform::ManagedObject*> QMFetchedResultsSection::objects() const
{
    return m_objects;
}

platform::ManagedObject* QMFetchedResultsSection::objectAtIndex(qint64 index) const
{
    return index >= 0 && index < m_objects.size() ? m_objects.at(index) : nullptr;
}

std::optional<QMResultPosition> QMFetchedResultsSection::position() const
{
    const std::shared_ptr<QMFetchedResultsController> owner = controller();
    if (!owner)
        return std::nullopt;
    // The controller finds sections by key, so a copy of this one will do.
    auto self = std::make_shared<QMFetchedResultsSection>(m_sectionKey);
    return owner->positionOfObject(QMFetchedResultsItem(self));
}

QDateTime QMFetchedResultsSection::monthDateFromSectionKey(const QList<qint64>& sectionKey)
{
    if (sectionKey.size() < 3)
        return {};
    const QMCalendar calendar = QMCalendar::current();
    // Era 0 counts years before the epoch.
    const qint64 year = sectionKey.at(0) == 0 ? -sectionKey.at(1) : sectionKey.at(1);
    // In the Gregorian calendar the key (1, 2024, 3) gives 1 March 2024, and (0, 44, 3) asks for
    // year -44. A month the calendar does not have yields an invalid date, which is caught below.
    const QDate date = QCalendar(calendar.identifier()).dateFromParts(int(year), int(sectionKey.at(2)), 1);
    if (!date.isValid())
        return {};
    // The month's first moment, also where the clocks skip its midnight.
    return date.startOfDay(calendar.timeZone());
}

QString QMFetchedResultsSection::entryFilter_localizedSectionTitle() const
{
    if (m_sectionKey == QVariant(QMEntryPinnedSectionKey))
        return QMCoreLocalizedString(QStringLiteral("Pinned"),
            QStringLiteral(
                "Section header title for a section of entries that have been pinned to the top of the timeline."));
    if (m_sectionKey == QVariant(QMEntryRecentSectionKey))
        return QMCoreLocalizedString(
            QStringLiteral("Recent"), QStringLiteral("Section header title for recent non-pinned entries"));
    // A key that holds no list of numbers converts to an empty list, fails the size check and ends
    // as an empty title.
    const QDateTime month = monthDateFromSectionKey(m_sectionKey.value<QList<qint64>>());
    if (!month.isValid())
        return QString();
    const auto transformer = platform::ValueTransformer::valueTransformerForName(kLongMonthTransformerName);
    // The cast gives null both when no transformer is registered and when it is of another kind;
    // either way the default locale writes the month.
    if (const auto* dates = dynamic_cast<const QMValueTransformer*>(transformer.get()))
        return dates->transformedObject(month).toString();
    return QLocale().toString(month.date(), QStringLiteral("MMMM yyyy"));
}

QString QMFetchedResultsSection::name() const
{
    // The title already names the pinned section "Pinned".
    return entryFilter_localizedSectionTitle();
}

size_t QMFetchedResultsSection::hash() const
{
    // Equal sections must hash alike, so this reads the key alone and not the objects. Keys of
    // different types with the same text merely collide, since equality compares the keys
    // themselves.
    return qHash(sectionKeyText(m_sectionKey));
}

QString QMFetchedResultsSection::description() const
{
    return QStringLiteral("<%1: 0x%2> (sectionKey: %3, count: %4)")
        .arg(QString::fromLatin1(className()), QString::number(quintptr(this), 16), sectionKeyText(m_sectionKey))
        .arg(numberOfObjects());
}
