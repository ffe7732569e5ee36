// Who wrote an entry, in the legacy entry file form: its generation date and archiving.
#include "core/model/Transformers/QMCreator.h"

namespace {
// These texts are the keys for both the unarchiver constructor and encode(), so changing one cuts
// off the values already stored under it.
const QString kOSAgent = QStringLiteral("OS Agent");
const QString kDeviceAgent = QStringLiteral("Device Agent");
const QString kHostName = QStringLiteral("Host Name");
const QString kSoftwareAgent = QStringLiteral("Software Agent");
const QString kGenerationDate = QStringLiteral("Generation Date");
} // namespace

QMCreator::QMCreator(platform::KeyedUnarchiver& unarchiver)
    : OSAgent(unarchiver.decodeString(kOSAgent))
    , deviceAgent(unarchiver.decodeString(kDeviceAgent))
    , hostName(unarchiver.decodeString(kHostName))
    , softwareAgent(unarchiver.decodeString(kSoftwareAgent))
{
    // Goes through the setter so that a decoded date obeys the same whole-second rule as one set
    // by a caller; operator== relies on this.
    setGenerationDate(unarchiver.decodeDate(kGenerationDate));
}

void QMCreator::setGenerationDate(const QDateTime& date)
{
    if (!date.isValid()) {
        m_generationDate = QDateTime();
        return;
    }
    const qint64 ms = date.toMSecsSinceEpoch();
    // The remainder of a negative number is negative in C++, so it is first brought into 0 to 999.
    // 1500 gives 1000, and -500 gives -1000, where plain truncation would round up to 0.
    const qint64 floored = ms - ((ms % 1000) + 1000) % 1000;
    m_generationDate = QDateTime::fromMSecsSinceEpoch(floored, Qt::UTC);
}

bool QMCreator::operator==(const QMCreator& other) const
{
    // QString treats null and empty text as equal, so two equal creators can still archive
    // differently: encode() writes empty text but omits null.
    return OSAgent == other.OSAgent && deviceAgent == other.deviceAgent && hostName == other.hostName
        && softwareAgent == other.softwareAgent && m_generationDate == other.m_generationDate;
}

void QMCreator::encode(platform::KeyedArchiver& archiver) const
{
    // Absent fields leave their key out, as the legacy files do.
    if (!OSAgent.isNull())
        archiver.encode(kOSAgent, OSAgent);
    if (!deviceAgent.isNull())
        archiver.encode(kDeviceAgent, deviceAgent);
    if (!hostName.isNull())
        archiver.encode(kHostName, hostName);
    if (!softwareAgent.isNull())
        archiver.encode(kSoftwareAgent, softwareAgent);
    if (m_generationDate.isValid())
        archiver.encode(kGenerationDate, m_generationDate);
}
