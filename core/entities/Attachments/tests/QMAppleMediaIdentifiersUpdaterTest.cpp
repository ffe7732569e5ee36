// Keeping photo-library identifiers in step: the device check, both
// directions of the mapping, the 24-hour parking of failures, and what is
// never fetched.

#include "core/entities/Attachments/PhotoLibrary/QMAppleMediaIdentifiersUpdater.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Drives the identifier updater over photos in a test store, with fakes for the access check and
// the identifier mapping and a fixed clock. A test creates photos with photo(), then calls run(),
// which saves them, lets a new updater work and refreshes the context before the expectations read
// the photos. The provider records the identifiers it is asked for, so a test can check what was
// left unasked as well as what was filled in.
class FakeAccessChecker : public PhotoLibraryAccessChecker {
public:
    explicit FakeAccessChecker(bool allowed)
        : m_allowed(allowed)
    {
    }
    bool canAccess() const override { return m_allowed; }
    // Derived from the same flag as canAccess, so the updater gets one consistent answer whichever
    // of the two it consults.
    platform::PhotoAuthorizationStatus authorizationStatus() const override
    {
        return m_allowed ? platform::PhotoAuthorizationStatus::Authorized : platform::PhotoAuthorizationStatus::Denied;
    }

private:
    bool m_allowed;
};

// Maps "L<n>" to "C<n>" and back; identifiers starting with "bad" fail.
class FakeIdentifierProvider : public PhotoLibraryIdentifierProvider {
public:
    // There are three outcomes: "C2" maps to "L2", "bad..." maps to an error, and any other
    // identifier is left out of the result altogether.
    QHash<platform::PhotoCloudIdentifier, QMResult<QString>> localIdentifierMappings(
        const QList<platform::PhotoCloudIdentifier>& clouds) const override
    {
        QHash<platform::PhotoCloudIdentifier, QMResult<QString>> mapped;
        for (const platform::PhotoCloudIdentifier& cloud : clouds) {
            // Recorded before the outcome is chosen, so identifiers that fail or have no mapping
            // are listed too.
            askedClouds.append(cloud.stringValue);
            if (cloud.stringValue.startsWith(QLatin1String("bad")))
                mapped.insert(cloud, failure());
            else if (cloud.stringValue.startsWith(QLatin1Char('C')))
                mapped.insert(cloud, QStringLiteral("L") + cloud.stringValue.mid(1));
        }
        return mapped;
    }
    // The mirror of the method above: "L1" maps to "C1", while "OLD-L8" starts with neither prefix
    // and would be missing from the result.
    QHash<QString, QMResult<platform::PhotoCloudIdentifier>> cloudIdentifierMappings(
        const QStringList& locals) const override
    {
        QHash<QString, QMResult<platform::PhotoCloudIdentifier>> mapped;
        for (const QString& local : locals) {
            askedLocals.append(local);
            if (local.startsWith(QLatin1String("bad")))
                mapped.insert(local, failure());
            else if (local.startsWith(QLatin1Char('L')))
                mapped.insert(local, platform::PhotoCloudIdentifier { QStringLiteral("C") + local.mid(1) });
        }
        return mapped;
    }

    // Mutable because the interface's mapping methods are const. The lists add up over several
    // runs, so a test that looks at the second run alone clears the list first.
    mutable QStringList askedLocals;
    mutable QStringList askedClouds;

private:
    static QMError failure()
    {
        return QMError::fromRecord(
            QStringLiteral("test"), 1, { { QMLocalizedDescriptionKey, QStringLiteral("no mapping") } });
    }
};

// The updater's clock returns exactly this moment, which lets tests place a failure right on the
// 24-hour limit and compare stored dates for equality.
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());

class QMAppleMediaIdentifiersUpdaterTest : public QMMediaTestBase {
protected:
    QMAppleMediaIdentifiersUpdaterTest()
        : QMMediaTestBase(QStringLiteral("identifier-updater"))
    {
    }

    // Identifiers are tested for null and not for emptiness, so an empty one that is passed in is
    // still set. An invalid failure date, the default, leaves the photo without a recorded
    // failure.
    QMPhoto* photo(const QString& local, const QString& cloud, const QDateTime& failed = {})
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        // Gives the photo an entry of "me"; a test about other people's entries replaces it
        // afterwards.
        photo->setEntry(newEntry(QStringLiteral("me")));
        if (!local.isNull())
            photo->setAppleLocalIdentifier(local);
        if (!cloud.isNull())
            photo->setAppleCloudIdentifier(cloud);
        if (failed.isValid())
            photo->setLastAppleIdentifierUpdateErrorDate(failed);
        return photo;
    }

    // Saves first so that the updater works on stored photos. Without a list of identifiers every
    // photo is open to the update; with one, only the photos it names.
    void run(bool allowed = true, const QString& device = QStringLiteral("DEVICE-A"),
        std::optional<QStringList> identifiers = std::nullopt)
    {
        QMTestStore::save(context());
        QMAppleMediaIdentifiersUpdater updater(
            context(), device, std::make_shared<FakeAccessChecker>(allowed), provider, [] { return kNow; });
        updater.fixAppleMediaIdentifiers(identifiers);
        // Drops the values the photos hold in memory, so the expectations read what the run
        // stored.
        context().refreshAllObjects();
    }

    // Gives nullopt as long as no device has been remembered.
    std::optional<QString> knownDevice() { return LastKnownDeviceIdentifier(context()).lastKnownIdentifier(); }

    // Shared with each updater that run() builds, so the test can read the recorded questions
    // after the updater is gone.
    std::shared_ptr<FakeIdentifierProvider> provider = std::make_shared<FakeIdentifierProvider>();
};

} // namespace

TEST_F(QMAppleMediaIdentifiersUpdaterTest, without_access_nothing_is_read_or_written)
{
    // With access this photo would get "C1", so a null cloud identifier shows that the run stopped
    // at the access check.
    QMPhoto* onlyLocal = photo(QStringLiteral("L1"), QString());
    run(false);
    EXPECT_FALSE(knownDevice());
    EXPECT_TRUE(onlyLocal->appleCloudIdentifier().isNull());
    EXPECT_TRUE(provider->askedLocals.isEmpty());
}

TEST_F(QMAppleMediaIdentifiersUpdaterTest, a_first_run_remembers_the_device_and_fills_both_directions)
{
    // The four photos cover each combination of having and lacking the two identifiers. Only the
    // two that have exactly one give the updater something to look up and something to fill.
    QMPhoto* onlyLocal = photo(QStringLiteral("L1"), QString());
    QMPhoto* onlyCloud = photo(QString(), QStringLiteral("C2"));
    QMPhoto* both = photo(QStringLiteral("L3"), QStringLiteral("C3"));
    QMPhoto* neither = photo(QString(), QString());
    run();
    EXPECT_EQ(knownDevice(), QStringLiteral("DEVICE-A"));
    EXPECT_EQ(onlyLocal->appleCloudIdentifier(), QStringLiteral("C1"));
    EXPECT_EQ(onlyCloud->appleLocalIdentifier(), QStringLiteral("L2"));
    EXPECT_EQ(provider->askedLocals, QStringList { QStringLiteral("L1") }) << "complete and empty ones are not fetched";
    EXPECT_EQ(provider->askedClouds, QStringList { QStringLiteral("C2") });
    EXPECT_EQ(both->appleLocalIdentifier(), QStringLiteral("L3"));
    EXPECT_TRUE(neither->appleLocalIdentifier().isNull());
}

TEST_F(QMAppleMediaIdentifiersUpdaterTest, after_a_device_change_local_identifiers_are_forgotten_and_found_again)
{
    // The store last ran on another device, which filled these.
    QMPhoto* complete = photo(QStringLiteral("OLD-L7"), QStringLiteral("C7"));
    // Once its old local identifier is forgotten this photo has neither identifier, so nothing is
    // left to map from. Its failure an hour ago would still park it if the device had not changed.
    QMPhoto* failed = photo(QStringLiteral("OLD-L8"), QString(), kNow.addSecs(-3600));
    QMTestStore::save(context());
    // Has to be in the store before the run, since the updater detects a change by comparing this
    // name with its own.
    ASSERT_TRUE(LastKnownDeviceIdentifier(context()).save(QStringLiteral("DEVICE-OLD")).ok());

    run(true, QStringLiteral("DEVICE-NEW"));
    EXPECT_EQ(knownDevice(), QStringLiteral("DEVICE-NEW"));
    // The cloud identifier survives the change: with "OLD-L7" gone the photo has only "C7", which
    // maps back to "L7".
    EXPECT_EQ(complete->appleLocalIdentifier(), QStringLiteral("L7"))
        << "this device's own identifier, by the cloud one";
    EXPECT_TRUE(failed->appleLocalIdentifier().isNull());
    EXPECT_FALSE(failed->lastAppleIdentifierUpdateErrorDate().isValid()) << "failure dates are forgotten too";
    EXPECT_TRUE(provider->askedLocals.isEmpty()) << "no attachment keeps a local identifier of the old device";
    EXPECT_EQ(provider->askedClouds, QStringList { QStringLiteral("C7") });

    // The same device again changes nothing.
    provider->askedClouds.clear();
    // The photo now holds both "L7" and "C7" and the device matches, so it counts as complete and
    // is not looked up.
    run(true, QStringLiteral("DEVICE-NEW"));
    EXPECT_EQ(complete->appleLocalIdentifier(), QStringLiteral("L7"));
    EXPECT_TRUE(provider->askedClouds.isEmpty());
}

TEST_F(QMAppleMediaIdentifiersUpdaterTest, a_failed_mapping_parks_the_attachment_for_24_hours)
{
    // With the clock at 12:00 on 1 June, this failure dates from 13:00 on 31 May, and the next one
    // from 12:00 that day, exactly on the limit.
    QMPhoto* recent = photo(QStringLiteral("L1"), QString(), kNow.addSecs(-23 * 3600));
    QMPhoto* dayOld = photo(QStringLiteral("L2"), QString(), kNow.addSecs(-24 * 3600));
    QMPhoto* failing = photo(QStringLiteral("bad-L3"), QString());
    run();
    EXPECT_TRUE(recent->appleCloudIdentifier().isNull()) << "failed 23 hours ago";
    EXPECT_EQ(dayOld->appleCloudIdentifier(), QStringLiteral("C2")) << "exactly 24 hours is long enough";
    EXPECT_FALSE(provider->askedLocals.contains(QStringLiteral("L1")));
    EXPECT_TRUE(failing->appleCloudIdentifier().isNull());
    // The failure is stamped with the injected clock, not the system time, so it equals kNow to
    // the millisecond.
    EXPECT_EQ(failing->lastAppleIdentifierUpdateErrorDate(), kNow);
}

TEST_F(QMAppleMediaIdentifiersUpdaterTest, shared_identifiers_empty_clouds_and_entries_of_others_are_left_alone)
{
    QMPhoto* first = photo(QStringLiteral("L1"), QString());
    QMPhoto* second = photo(QStringLiteral("L1"), QString());
    QMPhoto* emptyCloud = photo(QString(), QStringLiteral(""));
    QMPhoto* othersEntry = photo(QStringLiteral("L4"), QString());
    othersEntry->setEntry(newEntry(QStringLiteral("someone-else")));
    // "L5" could be mapped to "C5"; leaving this photo out of the list passed below is all that
    // holds it back.
    QMPhoto* listedOut = photo(QStringLiteral("L5"), QString());
    run(true, QStringLiteral("DEVICE-A"),
        QStringList { first->identifier(), second->identifier(), emptyCloud->identifier(), othersEntry->identifier() });
    // The two null states must differ, so exactly one photo got "C1". Which of them it is stays
    // open.
    EXPECT_NE(first->appleCloudIdentifier().isNull(), second->appleCloudIdentifier().isNull())
        << "one of two attachments with the same local identifier is updated in a run";
    EXPECT_TRUE(provider->askedClouds.isEmpty()) << "an empty cloud identifier is not sent";
    EXPECT_EQ(emptyCloud->appleCloudIdentifier(), QStringLiteral(""));
    EXPECT_TRUE(othersEntry->appleCloudIdentifier().isNull());
    EXPECT_TRUE(listedOut->appleCloudIdentifier().isNull()) << "not in the list asked for";
}
