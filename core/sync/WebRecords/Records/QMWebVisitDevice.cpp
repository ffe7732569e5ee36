// The sealed "device" content: its kind, made from the local device and applied back.
#include "core/sync/WebRecords/Records/QMWebVisitDevice.h"

#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/entities/Users/QMDevice.h"

namespace {

// Built on first use and shared by kind() and setKind(), so a kind set through one is what the
// other returns from then on. Until then it is "device".
QMTypeWideValue<QString>& visitDeviceKindValue()
{
    static QMTypeWideValue<QString> value(QStringLiteral("device"));
    return value;
}

// Only a null text counts as absent. An empty but non-null text is kept as a value, so the record
// carries "" for it rather than leaving the field out.
std::optional<QString> visitDevicePresentText(const QString& text)
{
    if (text.isNull())
        return std::nullopt;
    return text;
}

} // namespace

QString QMWebVisitDevice::kind()
{
    return visitDeviceKindValue().get();
}

void QMWebVisitDevice::setKind(const QString& kind)
{
    visitDeviceKindValue().set(kind);
}

QMWebVisitDevice QMWebVisitDevice::fromSyncable(QMDevice& device)
{
    QMWebVisitDevice content;
    content.deviceName = visitDevicePresentText(device.deviceName());
    content.deviceType = visitDevicePresentText(device.deviceType());
    content.includeInActivityFeed = device.includeInActivityFeedValue();
    return content;
}

void QMWebVisitDevice::update(QMDevice& device) const
{
    // value_or(QString()) turns an absent field back into the null text that fromSyncable() reads
    // as absent, so a missing name survives the round trip as missing.
    QMManagedObjectHelpers::updateIfNotEqual(
        device, &QMDevice::deviceName, &QMDevice::setDeviceName, deviceName.value.value_or(QString()));
    QMManagedObjectHelpers::updateIfNotEqual(
        device, &QMDevice::deviceType, &QMDevice::setDeviceType, deviceType.value.value_or(QString()));
    const bool included = includeInActivityFeed.value.value_or(false);
    if (device.includeInActivityFeedValue() != included)
        device.setIncludeInActivityFeedValue(included);
}
