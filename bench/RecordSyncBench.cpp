// The record sync of 5,000 records (2,000 templates, 1,500 named regions,
// 1,500 visits) against the fake sync server: one device's push of all of
// them, then a second device's pull of all of them, each against the same
// run's baseline of serialising the same records as envelopes and parsing
// them back with nlohmann/json alone. Contents are sealed by the tests'
// recognisable stand-in crypto service, so the figures are the syncers',
// the client's and the store's, not the cipher's. The ratios are printed
// at the end ($QM_RECORD_BENCH_RECORDS makes the set smaller).
//
//   build/bin/record_sync_bench --benchmark_filter=...

#include "SyncBenchDevice.h"

#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/sync/Sync/Records/QMRecordSyncerTypes.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/sync/Sync/tests/QMRecordSyncTestSupport.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/foundation/Archives/QMBase64.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace {

using syncbench::BenchStore;
using testsupport::QMFakeSyncServer;

// Ends the process with status 1, so a wrong run prints no figures. std::exit doesn't unwind the
// stack, so a RecordBenchDevice still alive in a caller isn't destroyed and its wait for the
// syncers to stop is skipped.
[[noreturn]] void recordBenchFailure(const QString& what)
{
    std::fprintf(stderr, "record_sync_bench: %s\n", qPrintable(what));
    std::exit(1);
}

int recordTotal()
{
    // The Qt call gives 0 for an unset or unreadable variable, so those cases, like zero and
    // negative numbers, fall back to 5000.
    const int asked = qEnvironmentVariableIntValue("QM_RECORD_BENCH_RECORDS");
    return asked > 0 ? asked : 5000;
}

// Two in five records are templates, the rest split between regions and
// visits.
struct RecordCounts {
    int templates;
    int regions;
    int visits;
};
// Visits take whatever the integer divisions leave over, so the three counts add up to the total.
// 5000 gives 2000, 1500 and 1500; 7 gives 2, 2 and 3.
RecordCounts recordCounts()
{
    const int total = recordTotal();
    const int templates = total * 2 / 5;
    const int regions = (total - templates) / 2;
    return { templates, regions, total - templates - regions };
}

// 2023-11-14 22:13:20 UTC, the instant that BM_JSONAlone writes out as text.
const QDateTime kBenchEdit = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

// Shared by fillStore and BM_JSONAlone, so both sides carry the same titles.
QString seedTitle(int index)
{
    return QStringLiteral("Template %1 with a title of some length").arg(index);
}

void fillStore(BenchStore& store)
{
    const RecordCounts counts = recordCounts();
    QMManagedObjectContext& main = store.mainContext();
    main.performAndWait([&] {
        for (int index = 0; index < counts.templates; ++index) {
            QMTemplate* made = QMTemplate::insertInManagedObjectContext(&main);
            made->setTitle(seedTitle(index));
            made->setRichTextJSON(QStringLiteral("{\"contents\":[{\"text\":\"Body %1\"}]}").arg(index));
            made->setUserModifiedDate(kBenchEdit);
        }
        for (int index = 0; index < counts.regions; ++index) {
            QMNamedRegion* region = QMNamedRegion::insertInManagedObjectContext(&main);
            region->setUuid(QStringLiteral("region-%1").arg(index));
            region->setName(QStringLiteral("Region %1").arg(index));
            region->setLatitude(48.0 + index * 1e-4);
            region->setLongitude(11.0 - index * 1e-4);
            region->setUserEditDate(kBenchEdit);
        }
        for (int index = 0; index < counts.visits; ++index) {
            QMVisit* visit = QMVisit::insertInManagedObjectContext(&main);
            visit->setUuid(QStringLiteral("visit-%1").arg(index));
            // Visits start 600 s apart and last 300 s, so no two overlap: visit 0 runs from
            // 22:13:20 to 22:18:20 and visit 1 begins at 22:23:20.
            visit->setArrivalDate(kBenchEdit.addSecs(index * 600));
            visit->setDepartureDate(kBenchEdit.addSecs(index * 600 + 300));
            visit->setLatitude(52.5 + index * 1e-4);
            visit->setLongitude(13.4 + index * 1e-4);
            visit->setUserModifiedDate(kBenchEdit);
        }
    });
    store.save();
}

// Counts through a new private context rather than the main one. A failed count comes back as -1,
// which can't equal an expected count, so checkPulledStore treats it as a mismatch.
qint64 countOf(BenchStore& store, const platform::FetchRequest& request)
{
    std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
    qint64 count = -1;
    reader->performAndWait([&] {
        QMResult<qint64> counted = reader->countForFetchRequest(request);
        count = counted ? *counted : -1;
    });
    return count;
}

// The three syncers of one device on its store, run through one pass each.
class RecordBenchDevice {
public:
    RecordBenchDevice(BenchStore& store, const QMWebSession& session)
        : m_session(session)
    {
        auto configuration = std::make_shared<QMRecordSyncerConfiguration>();
        // A plain pointer into the store: the store must outlive the device, which is why
        // BM_RecordPushThenPull closes the device's block while the store is still held.
        configuration->coordinator = &store.coordinator();
        configuration->status = std::make_shared<QMNetServicesStatus>();
        configuration->workInterval = 3600.0;
        m_syncers = { std::make_shared<QMRecordSyncer<QMTemplate>>(configuration),
            std::make_shared<QMRecordSyncer<QMNamedRegion>>(configuration),
            std::make_shared<QMRecordSyncer<QMVisit>>(configuration) };
    }
    // Stops the syncers one after another, blocking until each has called back. The promise is a
    // local that the callback captures by reference, so the wait also keeps it alive until then.
    // The callback must not depend on this thread's event loop, which doesn't run meanwhile.
    ~RecordBenchDevice()
    {
        for (const auto& syncer : m_syncers) {
            std::promise<void> stopped;
            syncer->stop([&] { stopped.set_value(); });
            stopped.get_future().wait();
        }
    }

    // Starts every syncer (each starts its pass) and waits for all passes.
    void syncOnce()
    {
        // All are started before any is waited for, so their passes may overlap and the measured
        // time is that of the whole set, not a sum of separate passes.
        for (const auto& syncer : m_syncers)
            syncer->start(m_session, {});
        // One limit of 600,000 ms, ten minutes, shared by the three syncers together.
        QDeadlineTimer deadline(600000);
        for (const auto& syncer : m_syncers) {
            // Asks for a first completed pass, not for a further one, so each direction of the
            // benchmark builds a new device.
            while (syncer->completedPasses() < 1) {
                if (deadline.hasExpired())
                    recordBenchFailure(QStringLiteral("a pass never ended"));
                // The thread only sleeps and handles no Qt events, so the passes have to advance
                // without it. Polling every 200 microseconds keeps the added delay small against a
                // pass of many milliseconds.
                QThread::usleep(200);
            }
        }
    }

private:
    QMWebSession m_session;
    std::vector<std::shared_ptr<QMRecordSyncerBase>> m_syncers;
};

// Filled by the benchmarks and read by main after they have run; a mean whose benchmark was
// filtered out keeps zero runs.
syncbench::BenchMean pushMean;
syncbench::BenchMean pullMean;
syncbench::BenchMean jsonMean;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

QMWebSession sessionOf(QMFakeSyncServer& server)
{
    QMWebSession session;
    session.baseURL = server.baseURL();
    session.authToken
        = QMWebAuthToken { QStringLiteral("U1"), QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt };
    // The fake server presents its own certificate, so the session's client must be given it as an
    // authority before a syncer makes the first request.
    QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    return session;
}

// Run between push and pull: a pull from a server with records missing would look faster than it
// is. It compares numbers of IDs per kind, not contents.
void checkServer(QMFakeSyncServer& server)
{
    const RecordCounts counts = recordCounts();
    if (server.recordIDs(QStringLiteral("template")).size() != counts.templates
        || server.recordIDs(QStringLiteral("namedRegion")).size() != counts.regions
        || server.recordIDs(QStringLiteral("visit")).size() != counts.visits)
        recordBenchFailure(QStringLiteral("the server holds the wrong records"));
}

void checkPulledStore(BenchStore& store)
{
    const RecordCounts counts = recordCounts();
    if (countOf(store, QMTemplate::fetchRequest()) != counts.templates
        || countOf(store, QMNamedRegion::fetchRequest()) != counts.regions
        || countOf(store, QMVisit::fetchRequest()) != counts.visits)
        recordBenchFailure(QStringLiteral("the pull stored the wrong records"));
}

void BM_RecordPushThenPull(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Server and stores are new in each iteration, so every push meets an empty server and
        // every pull an empty store.
        QMFakeSyncServer server;
        const QMWebSession session = sessionOf(server);
        auto pushing = std::make_unique<BenchStore>();
        fillStore(*pushing);
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        {
            // The inner block destroys the device before the clock is read, so the figure includes
            // setting up and stopping the syncers, and none is still running when checkServer
            // counts.
            RecordBenchDevice device(*pushing, session);
            device.syncOnce();
        }
        const double pushed = millisecondsSince(start);

        state.PauseTiming();
        checkServer(server);
        auto pulling = std::make_unique<BenchStore>();
        state.ResumeTiming();

        start = std::chrono::steady_clock::now();
        {
            RecordBenchDevice device(*pulling, session);
            device.syncOnce();
        }
        const double pulled = millisecondsSince(start);

        state.PauseTiming();
        checkPulledStore(*pulling);
        // Added only after both checks have passed. The stores and the server are torn down after
        // timing resumes, which touches the framework's own time but not these means.
        pushMean.add(pushed);
        pullMean.add(pulled);
        state.ResumeTiming();
    }
    state.counters["records"] = recordTotal();
}

// The same records as envelopes, written and read back with nlohmann/json.
void BM_JSONAlone(benchmark::State& state)
{
    const RecordCounts counts = recordCounts();
    // A ready-made string, so no date formatting is timed.
    const std::string edited = "2023-11-14T22:13:20.000+0000";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> written;
        written.reserve(size_t(recordTotal()));
        for (int index = 0; index < recordTotal(); ++index) {
            nlohmann::ordered_json content;
            std::string kind;
            // The index runs through the whole set: with 5000 records, 0-1999 are templates,
            // 2000-3499 regions and 3500-4999 visits. Names and coordinates thus continue from
            // there instead of restarting at 0 as in fillStore.
            if (index < counts.templates) {
                kind = "template";
                content["title"] = seedTitle(index).toStdString();
                content["richText"] = "{\"contents\":[{\"text\":\"Body " + std::to_string(index) + "\"}]}";
                content["order"] = 1.0;
            } else if (index < counts.templates + counts.regions) {
                kind = "namedRegion";
                content["name"] = "Region " + std::to_string(index);
                content["latitude"] = 48.0 + index * 1e-4;
                content["longitude"] = 11.0 - index * 1e-4;
            } else {
                kind = "visit";
                content["arrivalDate"] = edited;
                content["departureDate"] = edited;
                content["latitude"] = 52.5 + index * 1e-4;
                content["longitude"] = 13.4 + index * 1e-4;
            }
            // Sealing and base64 are inside the timed part, as is the decoding below.
            const QByteArray blob
                = recordsynctest::FakeCrypto::seal(QByteArray::fromStdString(content.dump())).toBase64();
            nlohmann::ordered_json envelope;
            envelope["user_edit_date"] = edited;
            envelope["kind"] = kind;
            envelope["client_id"] = "client-" + std::to_string(index);
            envelope["blob"] = blob.toStdString();
            written.push_back(envelope.dump());
        }
        // A sum over the parsed values, so that the parsing has a used result. A template adds 3
        // fields and 8 letters of its kind, 11 in all; a region adds 14 and a visit 9.
        std::size_t fields = 0;
        for (const std::string& text : written) {
            const nlohmann::json envelope = nlohmann::json::parse(text);
            const QByteArray blob = QMBase64Decode(envelope["blob"].get<std::string>()).value_or(QByteArray());
            // The content's JSON starts at byte 48 of the sealed blob, so this offset must match
            // what FakeCrypto::seal puts in front. A blob that failed to decode is empty here, and
            // parsing an empty text throws.
            const nlohmann::json content = nlohmann::json::parse(blob.mid(48).toStdString());
            fields += content.size() + envelope["kind"].get<std::string>().size();
        }
        benchmark::DoNotOptimize(fields);
        jsonMean.add(millisecondsSince(start));
    }
    state.counters["records"] = recordTotal();
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the scratch home is in place before the application
    // object exists and is removed after it is gone.
    QTemporaryDir home;
    syncbench::useScratchHome(home.path());
    QCoreApplication application(argc, argv);
    recordsynctest::SharedCrypto crypto(std::make_shared<recordsynctest::FakeCrypto>());
    syncbench::runBenchmarks(argc, argv,
        { { "BM_RecordPushThenPull", &BM_RecordPushThenPull }, { "BM_JSONAlone", &BM_JSONAlone } },
        qEnvironmentVariableIntValue("QM_RECORD_BENCH_RUNS"));
    // All three means are needed, since a benchmark left out by the filter would make a ratio
    // meaningless or divide by zero. The ratios compare whole sets: a 500 ms push against 50 ms of
    // JSON prints 10.0.
    if (pushMean.runs && pullMean.runs && jsonMean.runs)
        std::printf(
            "%d records: push %.1f ms, pull %.1f ms, nlohmann/json alone %.1f ms; ratios push %.1f, pull %.1f\n",
            recordTotal(), pushMean.value(), pullMean.value(), jsonMean.value(), pushMean.value() / jsonMean.value(),
            pullMean.value() / jsonMean.value());
    return 0;
}
