// The intents service as the session starts it: a private bus daemon that
// knows only the build's .service file, the program started on the first
// call, create-entry leaving an entry in the shared store, continue-in-app
// handing the activity to the application, and the answers without a
// store or a handler.

#include "QMIntentsExtension/tests/PrivateIntentsBus.h"

#include "QMIntents/QMUserActivityLink.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Tags/QMTag.h"

#include "QMXKit/DataModel/QMXDataModel.h"

#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/testsupport/WaitUntil.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using intentsbus::PrivateBus;

// Builds the parameters CreateEntryIntent takes in these tests. The tag is given as " bus " with
// spaces around it, while the first test expects a stored tag named "bus", so each entry made from
// this map also covers the trimming of tag names.
QVariantMap createParameters(const QString& text, bool showInApp)
{
    return { { QStringLiteral("content"), text }, { QStringLiteral("tags"), QVariantList { QStringLiteral(" bus ") } },
        { QStringLiteral("showInApp"), showInApp } };
}

// Follows one service process through several calls and checks its work from outside: in the store
// as this process reads it, and in the links the bus recorded as opened.
TEST(QMIntentsServiceTest, the_service_starts_on_demand_and_its_entries_reach_the_shared_store)
{
    // The store the application would have made.
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
    // The bus gets the home this test process runs with, so the started program finds the store
    // prepared just above. With a home that has no store the same call is answered with 6, as a
    // later test shows.
    PrivateBus bus(QString::fromLocal8Bit(qgetenv("QUILLMARK_HOME")));
    ASSERT_TRUE(bus.connection->isConnected());
    EXPECT_FALSE(bus.serviceRunning()) << "nothing runs before the first call";

    const auto [code, response]
        = bus.handle(QStringLiteral("CreateEntryIntent"), createParameters(QStringLiteral("From the bus"), false));
    // 4 is the answer for a request carried out in the service itself. On failure the whole
    // response is printed as JSON, because the code alone does not tell what went wrong.
    ASSERT_EQ(code, 4) << qm_CompactJSONText(*qm_JSONFromVariant(response)).toStdString();
    EXPECT_TRUE(bus.serviceRunning());
    // Kept so that the next call can show it was answered by the same process and not by a freshly
    // started one.
    const uint firstPid = bus.servicePid();
    const QString uuid = response.value(QStringLiteral("entry")).toMap().value(QStringLiteral("identifier")).toString();
    ASSERT_FALSE(uuid.isEmpty());

    // The entry was written by another process, so finding it through a context of this process
    // shows that it reached the store.
    auto reader = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // performAndWait returns only after the block has run, so capturing the locals by reference is
    // sound. A failing ASSERT inside leaves only the block, not the test.
    reader->performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, *reader);
        ASSERT_TRUE(entry) << "the entry is in the store the test opened";
        EXPECT_TRUE(entry->markdownText().contains(QStringLiteral("From the bus")));
        ASSERT_EQ(entry->tags().size(), 1);
        EXPECT_EQ(entry->tags().first()->name(), QStringLiteral("bus"));
    });

    // Continue in app: the answer carries the viewing activity, and the
    // application is asked to continue it.
    const auto [shownCode, shown]
        = bus.handle(QStringLiteral("CreateEntryIntent"), createParameters(QStringLiteral("Show me"), true));
    ASSERT_EQ(shownCode, 2);
    EXPECT_EQ(bus.servicePid(), firstPid) << "one process, one prepared store";
    const QString shownUUID
        = shown.value(QStringLiteral("entry")).toMap().value(QStringLiteral("identifier")).toString();
    // The link may be recorded later than the reply arrives, so the test waits for it. The count
    // of one afterwards also shows that the first call, with showInApp false, opened nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !bus.openedLinks().isEmpty(); }));
    ASSERT_EQ(bus.openedLinks().size(), 1);
    const std::optional<platform::UserActivity> activity
        = QMUserActivityFromContinueURL(QUrl(bus.openedLinks().first()));
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType(), QStringLiteral("com.fernwright.quillmark.viewingentry"));
    // The whole list is compared, so the link must name the second entry and not the first one as
    // well.
    EXPECT_EQ(activity->userInfo()->value(QStringLiteral("entryIDs")).toStringList(), QStringList { shownUUID });

    // No content and no images: the request needs a value.
    const auto [emptyCode, empty] = bus.handle(QStringLiteral("CreateEntryIntent"), {});
    // An empty map lacks both kinds of content, and the answer has to name the parameter to ask
    // for, not just fail.
    EXPECT_EQ(emptyCode, 5);
    EXPECT_EQ(
        empty.value(QStringLiteral("unresolvedParameters")).toStringList(), QStringList { QStringLiteral("content") });
    // Another intent of the same process finds both entries; a class that
    // is no intent is refused.
    const auto [foundCode, found] = bus.handle(QStringLiteral("FindEntriesIntent"), {});
    EXPECT_EQ(foundCode, 4);
    QStringList foundIDs;
    for (const QVariant& entry : found.value(QStringLiteral("entries")).toList())
        foundIDs.append(entry.toMap().value(QStringLiteral("identifier")).toString());
    // Membership is checked instead of the exact list, so further entries in the same store do not
    // fail the test.
    EXPECT_TRUE(foundIDs.contains(uuid) && foundIDs.contains(shownUUID));
    EXPECT_EQ(bus.handle(QStringLiteral("Nonsense"), {}).second.value(QStringLiteral("error")).toString(),
        QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
}

// Sends the long request without waiting, has a second request answered, and only then waits for
// the first. The order matters: the second answer must be in hand while the first is still open.
TEST(QMIntentsServiceTest, an_entry_with_20000_tags_is_made_while_other_callers_are_answered)
{
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
    PrivateBus bus(QString::fromLocal8Bit(qgetenv("QUILLMARK_HOME")));
    ASSERT_TRUE(bus.connection->isConnected());
    // The service runs and has its store before the long call comes.
    ASSERT_EQ(bus.handle(QStringLiteral("FindEntriesIntent"), {}).first, 4);

    // The names run from "many 0" to "many 19999" and are all different, so a final count of 20000
    // means that none was dropped or merged.
    QVariantList tags;
    for (int i = 0; i < 20000; ++i)
        tags.append(QStringLiteral("many %1").arg(i));
    const QVariantMap parameters { { QStringLiteral("content"), QStringLiteral("Tagged") },
        { QStringLiteral("tags"), tags }, { QStringLiteral("showInApp"), false } };
    // The message is built by hand because bus.handle returns the answer and so cannot leave a
    // call open. Handle takes the intent's name and the parameters as compact JSON text, and
    // replies with a code and JSON text.
    QDBusMessage call = QDBusMessage::createMethodCall(intentsbus::kBusName,
        QStringLiteral("/com/fernwright/quillmark/Intents"), intentsbus::kBusName, QStringLiteral("Handle"));
    call << QStringLiteral("CreateEntryIntent")
         << QString::fromUtf8(qm_CompactJSONText(*qm_JSONFromVariant(parameters)));
    // The timeout is in milliseconds, so 600'000 allows ten minutes. The library's default is far
    // shorter and could end the call before the entry is made.
    QDBusPendingCall longCall = bus.connection->asyncCall(call, 600'000);

    // Another caller meanwhile is answered while the long call still runs.
    const auto [code, found] = bus.handle(QStringLiteral("FindEntriesIntent"), {});
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(longCall.isFinished()) << "the other caller waited for the long call";

    longCall.waitForFinished();
    const QDBusMessage reply = longCall.reply();
    // A timeout or a refusal arrives as an error message, so the type is checked before the
    // arguments are read. Reading them with value() gives an empty variant when one is absent,
    // which fails the checks below without an index error.
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(reply.arguments().value(0).toInt(), 4);
    const QMResult<QVariant> response = qm_VariantFromJSONText(reply.arguments().value(1).toString().toUtf8());
    ASSERT_TRUE(response);
    const QString uuid
        = response->toMap().value(QStringLiteral("entry")).toMap().value(QStringLiteral("identifier")).toString();
    auto reader = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader->performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, *reader);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->tags().size(), 20000);
    });
}

TEST(QMIntentsServiceTest, without_a_store_the_service_asks_for_the_application_and_creates_nothing)
{
    // A fresh directory of its own keeps the store of the other tests out of reach.
    QTemporaryDir emptyHome;
    PrivateBus bus(emptyHome.path());
    const auto [code, response]
        = bus.handle(QStringLiteral("CreateEntryIntent"), createParameters(QStringLiteral("nowhere"), false));
    EXPECT_EQ(code, 6);
    EXPECT_TRUE(bus.serviceRunning()) << "the process keeps serving";
    // Searches the whole home by file name, so a store created at an unexpected place below it
    // would be found too.
    QDirIterator stores(
        emptyHome.path(), { QStringLiteral("Quillmark.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(stores.hasNext()) << "no store is created";
}

// Every line of the log files below `home`.
QList<QByteArray> logLines(const QString& home)
{
    QList<QByteArray> lines;
    // With QDir::Hidden the iterator also enters hidden directories, which it would otherwise pass
    // over along with any logs in them.
    QDirIterator files(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.contains(QStringLiteral("/Logs/")))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            lines.append(file.readAll().split('\n'));
    }
    return lines;
}

TEST(QMIntentsServiceTest, a_ten_megabyte_class_name_is_refused_and_never_logged_whole)
{
    QTemporaryDir home;
    PrivateBus bus(home.path());
    // 10 * 1024 * 1024 is 10485760, the length the log line expected below has to state.
    const QString name = QString(10 * 1024 * 1024, u'x');
    EXPECT_EQ(bus.handle(name, {}).second.value(QStringLiteral("error")).toString(),
        QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    // This home has no store, so 6 is the normal answer here. What counts is that an answer comes
    // at all after the refusal.
    EXPECT_EQ(bus.handle(QStringLiteral("FindEntriesIntent"), {}).first, 6) << "the service goes on serving";

    const QByteArray refusal = "Refused a request whose intent class name is 10485760 characters long.";
    // Declared outside the wait so that the lines of the last poll are the ones examined below.
    // The result of the wait is dropped because the assertion after it repeats the condition.
    QList<QByteArray> lines;
    (void)testsupport::waitUntil([&] {
        lines = logLines(home.path());
        return lines.join('\n').contains(refusal);
    });
    ASSERT_TRUE(lines.join('\n').contains(refusal));
    // A run of 200 is enough to betray a piece of the name, so a shortened copy of that length
    // fails as well as a full one.
    const QByteArray run(200, 'x');
    for (const QByteArray& line : lines) {
        EXPECT_LT(line.size(), 8 * 1024) << line.left(200).toStdString();
        EXPECT_FALSE(line.contains(run)) << "the name went into the log: " << line.left(200).toStdString();
    }
}

TEST(QMIntentsServiceTest, the_installed_service_file_names_the_program_and_the_bus_name)
{
    QFile file(QStringLiteral(QM_INTENTS_SERVICE_DIR "/com.fernwright.quillmark.Intents.service"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // startsWith requires the group header to be the first line, and the newlines around Name=
    // below make that match a whole line.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[D-BUS Service]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=com.fernwright.quillmark.Intents\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("/QMIntentsExtension\n")));
    QFile installed(QStringLiteral(QM_INTENTS_SERVICE_TEMPLATE));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    // The template must still hold the placeholder, whereas the built file above already ends a
    // line with the program's name.
    EXPECT_TRUE(QString::fromUtf8(installed.readAll()).contains(QStringLiteral("Exec=@QM_INTENTS_EXTENSION_EXEC@")));
}

} // namespace
