// A plain device description has no field set; the current one is filled from the system facts.
#include "core/foundation/BuildAndDevice/QMDeviceInfo.h"

#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Applies the rule expected of QMDeviceInfo: a null fact is an unset field. Only null counts, so
// an empty but non-null string would be expected as a set value.
std::optional<QString> asField(const QString& fact)
{
    return fact.isNull() ? std::nullopt : std::optional<QString>(fact);
}

TEST(QMDeviceInfo, aPlainInstanceHasNoFieldSet)
{
    QMDeviceInfo info;
    EXPECT_FALSE(info.operatingSystemName());
    EXPECT_FALSE(info.operatingSystemVersion());
    EXPECT_FALSE(info.deviceType());
    EXPECT_FALSE(info.deviceModel());
    EXPECT_FALSE(info.deviceName());
    info.setDeviceName(QStringLiteral("desk"));
    EXPECT_EQ(info.deviceName(), QStringLiteral("desk"));
    // Passing nullopt returns a field to unset, which is different from setting an empty name.
    info.setDeviceName(std::nullopt);
    EXPECT_FALSE(info.deviceName());
}

TEST(QMDeviceInfo, currentIsOneInstanceFilledFromTheSystemFacts)
{
    // Eight threads ask for the instance at once, to catch a first use that creates it twice. The
    // vector has its full size beforehand and each thread writes its own slot, so no lock is
    // needed; joining before the comparison makes the writes visible.
    std::vector<QMDeviceInfo*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = QMDeviceInfo::current().get(); });
    for (auto& thread : threads)
        thread.join();
    for (QMDeviceInfo* info : seen)
        EXPECT_EQ(info, QMDeviceInfo::current().get());

    const QMDeviceInfo& current = *QMDeviceInfo::current();
    EXPECT_EQ(current.operatingSystemName(), asField(QMOpSystemName()));
    EXPECT_EQ(current.operatingSystemVersion(), asField(QMOpSystemVersion()));
    EXPECT_EQ(current.deviceModel(), asField(QMDeviceModel()));
    EXPECT_EQ(current.deviceName(), asField(QMHostName()));
    // The type is always told, "Linux Computer" at worst.
    ASSERT_TRUE(current.deviceType());
    // Dereferencing is fine here because the ASSERT above ends the test when the type is unset.
    EXPECT_EQ(*current.deviceType(), QMDeviceType());
    EXPECT_FALSE(current.deviceType()->isEmpty());
}

} // namespace
