// Two devices of one account meet through the fake sync server: the first
// sends a plain and an encrypted journal with their entries, the second,
// on a store and key store of its own, pulls them all back. Both run the
// engine with its real collaborators; only the upload client's trust in
// the test server and the dirty-check clock are the test's.

#include "core/sync/Sync/tests/QMSyncEngineDevice.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

using testsupport::QMFakeSyncServer;

namespace engine_round_trip_test {

// A journal the server doesn't hold, and one whose JSON has no string under "name", both come back
// as an empty name, so a caller can't tell the two apart by this result alone.
QString journalNameAsReceived(const QMFakeSyncServer& server, const QString& journalID)
{
    const std::optional<QByteArray> body = server.journalAsReceived(journalID);
    return body ? QJsonDocument::fromJson(*body).object().value(QStringLiteral("name")).toString() : QString();
}

} // namespace engine_round_trip_test

using namespace engine_round_trip_test;

// The test goes through the server's raw copy between the two devices: it first proves what was
// sealed and what was not, then compares the second device's whole store with what was written. A
// round trip alone would also pass if nothing had been encrypted.
TEST(QMSyncEngineRoundTrip, a_second_device_pulls_back_a_plain_and_an_encrypted_journal_with_every_entry)
{
    QMFakeSyncServer server;
    const QMWebSession session { server.baseURL(),
        QMWebAuthToken {
            engine_device_test::kDeviceUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } };
    // This has to come before either engine starts, since the test server presents a certificate
    // of its own that the client must accept for requests to succeed.
    QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    // Both devices get this same pair. The second has its own key store, so sharing the user's key
    // is what lets it open what the first one sealed.
    const std::shared_ptr<CryptoKeyPair> userKey = crypto_test::newPair();

    // Journal name, then entry UUID, then text: the same shape savedEntryTexts() is compared with
    // at the end. The map also keeps UUIDs sorted, which the comparison with the server's entry
    // list relies on.
    const std::map<QString, std::map<QString, QString>> written = {
        { QStringLiteral("Field notes"),
            { { QStringLiteral("E1"), QStringLiteral("Heron at the weir") },
                { QStringLiteral("E2"), QStringLiteral("Rain all afternoon") } } },
        { QStringLiteral("Private letters"),
            { { QStringLiteral("E3"), QStringLiteral("Dear Ada, the garden is overgrown") },
                { QStringLiteral("E4"), QStringLiteral("The key is under the third stone") } } },
    };
    {
        // The first device lives only in this block. It is gone before the second is created, so
        // what the second ends up with can't come from a live first engine.
        engine_device_test::Device first(session, userKey);
        QMManagedObjectContext& main = first.store.mainContext();
        for (const auto& [name, entries] : written) {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
            journal->setName(name);
            journal->setHiddenValue(false);
            journal->setWantsEncryptionValue(name == QStringLiteral("Private letters"));
            for (const auto& [uuid, text] : entries) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
                entry->setUuid(uuid);
                entry->setJournal(journal);
                entry->setMarkdownText(text);
                entry->setChangeID(uuid + QStringLiteral("-c1"));
            }
        }
        QMTestStore::save(main);

        ASSERT_TRUE(first.engine->start().ok());
        first.syncUntilQuiet();

        // The server holds both journals and every entry; the encrypted
        // journal's name and entries only sealed.
        const QStringList journalIDs = server.journalIDs();
        // Exactly two journals must be there, because the loop below identifies the encrypted one
        // by elimination.
        ASSERT_EQ(journalIDs.size(), 2) << "journals on the server";
        std::map<QString, QString> idByName;
        for (const QString& journalID : journalIDs) {
            const QString name = journalNameAsReceived(server, journalID);
            // A sealed name can't be matched against the written one, so whichever journal doesn't
            // read "Field notes" is taken for the private one. If the plain name had been sealed
            // too, both would land under "Private letters" and the count check after the loop
            // would fail.
            if (name == QStringLiteral("Field notes"))
                idByName[name] = journalID;
            else
                idByName[QStringLiteral("Private letters")] = journalID;
        }
        ASSERT_EQ(idByName.count(QStringLiteral("Field notes")), 1u) << "the plain journal keeps its name";
        const QString sealedID = idByName[QStringLiteral("Private letters")];
        // This searches the raw body, so the name would be found in any field, not just under
        // "name".
        EXPECT_FALSE(server.journalAsReceived(sealedID)->contains("Private letters"));
        for (const auto& [name, entries] : written) {
            const QString journalID = idByName[name];
            QStringList expected;
            for (const auto& [uuid, text] : entries)
                expected.append(uuid);
            QStringList stored = server.entryIDs(journalID);
            // The server's order is not relied on: sorting gives E1, E2, the order in which the
            // map yielded the expected UUIDs.
            stored.sort();
            EXPECT_EQ(stored, expected) << name.toStdString();
            for (const auto& [uuid, text] : entries) {
                const QList<QMFakeSyncServer::StoredRevision> revisions = server.revisions(journalID, uuid);
                ASSERT_FALSE(revisions.isEmpty()) << uuid.toStdString();
                // For E1 this is false, so the payload must contain the text as written; for E3 it
                // is true and the payload must not. The envelope must never show the text, even
                // for the plain journal.
                const bool sealed = journalID == sealedID;
                EXPECT_EQ(revisions.last().encrypted, sealed) << uuid.toStdString();
                EXPECT_EQ(revisions.last().payload.contains(text.toUtf8()), !sealed) << uuid.toStdString();
                EXPECT_FALSE(revisions.last().envelope.contains(text.toUtf8())) << uuid.toStdString();
            }
        }
    }

    engine_device_test::Device second(session, userKey);
    ASSERT_TRUE(second.engine->start().ok());
    second.syncUntilQuiet();
    // Comparing whole maps catches a missing journal, an extra entry and a changed text alike.
    EXPECT_EQ(second.savedEntryTexts(), written);
}

TEST(QMSyncEngineRoundTrip, a_first_sync_of_many_pages_stores_every_entry_once_with_its_fields)
{
    QMFakeSyncServer server;
    const QMWebSession session { server.baseURL(),
        QMWebAuthToken {
            engine_device_test::kDeviceUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } };
    QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    const std::shared_ptr<CryptoKeyPair> userKey = crypto_test::newPair();

    // Enough text for the feed to come in several parses and pages, so that
    // sealed entries are opened side by side and pages applied one on another.
    struct Written {
        QString journal;
        QString text;
        QDateTime created;
        bool starred = false;
    };
    std::map<QString, Written> written;
    const QDateTime start(QDate(2019, 3, 1), QTime(8, 30), QTimeZone::utc());
    for (int index = 0; index < 160; ++index) {
        // Zero padding to four digits (7 gives ENTRY0007) makes the map's order the same as the
        // index order.
        const QString uuid = QStringLiteral("ENTRY%1").arg(index, 4, 10, QLatin1Char('0'));
        Written entry;
        // Odd indexes go to the encrypted journal, even ones to the plain one, 80 each.
        entry.journal = index % 2 ? QStringLiteral("Private letters") : QStringLiteral("Field notes");
        entry.text
            = QStringLiteral("Day %1. ").arg(index) + QStringLiteral("The path by the river, again. ").repeated(40);
        // Each entry is a day and 61 seconds after the one before, so no two dates agree: index 1
        // falls on 2 March 2019 at 08:31:01 UTC. A date attached to the wrong entry therefore
        // shows.
        entry.created = start.addSecs(qint64(index) * 86'400 + index * 61);
        // Threes against twos give both journals starred and unstarred entries: 0 is starred and
        // plain, 3 starred and encrypted.
        entry.starred = index % 3 == 0;
        written[uuid] = entry;
    }
    {
        engine_device_test::Device first(session, userKey);
        QMManagedObjectContext& main = first.store.mainContext();
        std::map<QString, QMJournal*> journals;
        for (const QString& name : { QStringLiteral("Field notes"), QStringLiteral("Private letters") }) {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
            journal->setName(name);
            journal->setHiddenValue(false);
            journal->setWantsEncryptionValue(name == QStringLiteral("Private letters"));
            journals[name] = journal;
        }
        for (const auto& [uuid, fields] : written) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
            entry->setUuid(uuid);
            entry->setJournal(journals[fields.journal]);
            entry->setMarkdownText(fields.text);
            entry->setCreationDate(fields.created);
            entry->setStarredValue(fields.starred);
            entry->setChangeID(uuid + QStringLiteral("-c1"));
        }
        QMTestStore::save(main);
        ASSERT_TRUE(first.engine->start().ok());
        first.syncUntilQuiet();
        qsizetype onServer = 0;
        for (const QString& journalID : server.journalIDs())
            onServer += server.entryIDs(journalID).size();
        // An incomplete upload stops the test here, so that it isn't mistaken for a fault in the
        // pull.
        ASSERT_EQ(onServer, qsizetype(written.size()));
    }

    engine_device_test::Device second(session, userKey);
    ASSERT_TRUE(second.engine->start().ok());
    second.syncUntilQuiet();
    ASSERT_FALSE(second.savedEntryTexts().empty());
    std::unique_ptr<QMManagedObjectContext> reader = second.store.newPrivateContext();
    reader->performAndWait([&] {
        const QMResult<platform::FetchRequestResult> fetched = reader->executeFetchRequest(QMEntry::fetchRequest());
        ASSERT_TRUE(fetched.ok());
        // Counting rows per UUID is needed because a map of texts keyed by UUID, as compared in
        // the test above, would hide an entry stored twice.
        std::map<QString, int> seen;
        for (platform::ManagedObject* object : fetched->objects) {
            auto* entry = static_cast<QMEntry*>(object);
            const QString uuid = entry->uuid();
            ++seen[uuid];
            // Guards the at() below, which throws for an unknown UUID. A failed ASSERT in this
            // lambda leaves only the lambda, not the test.
            ASSERT_EQ(written.count(uuid), 1u) << uuid.toStdString();
            const Written& expected = written.at(uuid);
            SCOPED_TRACE(uuid.toStdString());
            // An entry without a journal yields a null name, which fails the comparison instead of
            // crashing.
            EXPECT_EQ(entry->journal() ? entry->journal()->name() : QString(), expected.journal);
            EXPECT_EQ(entry->markdownText(), expected.text);
            EXPECT_EQ(entry->creationDate(), expected.created);
            EXPECT_EQ(entry->starredValue(), expected.starred);
        }
        // With each UUID already known to be a written one, equal sizes mean that none is missing.
        EXPECT_EQ(seen.size(), written.size());
        for (const auto& [uuid, count] : seen)
            EXPECT_EQ(count, 1) << uuid.toStdString();
    });
}
