// The event-tracking manager: the consent gate, user properties, forced sends, the alias event,
// local day stamps and launches with or without consent.
#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/services/Analytics/QMEventTrackingStart.h"
#include "core/entities/Attachments/Records/QMAttachmentType.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/services/Analytics/tests/PathlogTestSupport.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMSharedSettings.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>

#include <map>

namespace {

// Inherits the base constructors, so QMBaseNetServices::create() can build it like any other net
// services, and overrides nothing but the keychain name. The alias test and SignedInScope both
// sign in through it.
class AliasTestNetServices : public QMBaseNetServices {
public:
    using QMBaseNetServices::QMBaseNetServices;
    QString keychainServiceName() const override { return QStringLiteral("com.quillmark.tests.analytics"); }
};

// Starts the shared manager on a temporary store with the fake service and
// sets the two switches; restores them afterwards.
class QMEventTrackingManagerTest : public ::testing::Test {
protected:
    // ensureSharedPrefs() comes first because the lines after it read QMPrefs::shared(). Both
    // switches are saved before a test can change them.
    void SetUp() override
    {
        net_services_test_support::ensureSharedPrefs();
        m_savedConsent = QMPrefs::shared().reportUsageMetrics();
        m_savedLogEvents = QMPrefs::shared().shouldLogEvents();
        // The callback writes to m_published through this, so it must not run once the fixture is
        // gone. m_subscription is declared after m_published and is therefore destroyed before it.
        m_subscription = QMEventTrackingManager::eventsSubject()->subscribe(
            [this](const QMPathlogEvent& event) { m_published.append(event); });
    }
    // The preferences are shared by the whole process, so a switch left changed would alter the
    // tests that run later. The manager is not stopped here; start() empties its queue instead.
    void TearDown() override
    {
        QMPrefs::shared().setReportUsageMetrics(m_savedConsent);
        QMPrefs::shared().setShouldLogEvents(m_savedLogEvents);
    }
    // Points the manager at the fixture's temporary directory and fake server. The options are
    // returned by value, so a test can change its own copy, as the test without an analytics host
    // does with the base URL.
    QMEventTrackingManager::StartOptions startOptions()
    {
        QMEventTrackingManager::StartOptions options;
        options.storeDirectory = m_dir.path();
        options.service = pathlogTestDependencies(m_server);
        options.experiments.defaults = platform::UserDefaults::suite(QStringLiteral("com.quillmark.tests.analytics"));
        return options;
    }
    // The manager is one shared object that many tests start again, so the queue is emptied here
    // and each caller counts its events from zero. The switches are left as they are; callers set
    // them with setSwitches().
    PathlogService& start()
    {
        QMEventTrackingManager::sharedManager().start(startOptions());
        PathlogService& service = *QMEventTrackingManager::sharedManager().pathlogService();
        service.clearQueuedEvents();
        return service;
    }
    // Reads back what was recorded, as opposed to m_published, which holds what was announced to
    // subscribers. A read that yields no value becomes an empty list.
    QList<PathlogEventRef> stored()
    {
        return QMEventTrackingManager::sharedManager()
            .pathlogService()
            ->pathlogEventService()
            .allPathlogEvents()
            .value_or(QList<PathlogEventRef>());
    }
    // Consent alone decides whether an unforced event is published; recording it needs the second
    // switch as well. SetUp() has saved the old values, so tests may call this as often as they
    // like.
    static void setSwitches(bool consent, bool logEvents)
    {
        QMPrefs::shared().setReportUsageMetrics(consent);
        QMPrefs::shared().setShouldLogEvents(logEvents);
    }

    QTemporaryDir m_dir;
    testsupport::FakeHTTPServer m_server;
    // Events as subscribers receive them: the name has no "quillmark_" prefix yet and the
    // properties are the caller's own.
    QList<QMPathlogEvent> m_published;
    QMAnalyticsSubscription m_subscription;
    bool m_savedConsent = false;
    bool m_savedLogEvents = false;
};

} // namespace

// An event is published when it is forced or consent is given. It is recorded when it is forced,
// or when both consent and the developer switch are on. The third row separates the two outcomes:
// one event published, none stored.
TEST_F(QMEventTrackingManagerTest, the_consent_gate)
{
    start();
    // The date is deliberately out of date: the published copy must keep 19990101, while the
    // recorded copy must carry today's stamp instead.
    const QMPathlogEvent event { QStringLiteral("mac_entry_created"),
        QMap<QString, QString> { { QStringLiteral("local_dateymd"), QStringLiteral("19990101") } } };
    const struct {
        const char* label;
        bool consent;
        bool logEvents;
        bool forced;
        bool published;
        bool recorded;
    } cases[] = {
        { "no consent", false, true, false, false, false },
        { "no consent, forced", false, false, true, true, true },
        { "consent, developer switch off", true, false, false, true, false },
        { "consent and switch", true, true, false, true, true },
    };
    for (const auto& c : cases) {
        setSwitches(c.consent, c.logEvents);
        m_published.clear();
        // The shared queue would otherwise keep the event of the forced row, and the next row,
        // which expects nothing recorded, would count 1.
        QMEventTrackingManager::sharedManager().pathlogService()->clearQueuedEvents();
        QMEventTrackingManager::trackEvent(event, c.forced);
        // This has to be an ASSERT, since first() below must not be called on an empty list.
        ASSERT_EQ(m_published.size(), c.published ? 1 : 0) << c.label;
        if (c.published) {
            // Published exactly as given.
            EXPECT_EQ(m_published.first(), event) << c.label;
        }
        const QList<PathlogEventRef> events = stored();
        ASSERT_EQ(events.size(), c.recorded ? 1 : 0) << c.label;
        if (c.recorded) {
            const PathlogEvent& e = *events.first();
            // Recording puts "quillmark_" in front of the name, so "mac_entry_created" is stored
            // as "quillmark_mac_entry_created".
            EXPECT_EQ(e.eventName, QStringLiteral("quillmark_mac_entry_created")) << c.label;
            EXPECT_EQ(e.customProperties.value(QStringLiteral("local_dateymd")).toString(),
                QMEventTrackingManager::formattedDateString(QDateTime::currentDateTime()))
                << c.label;
            EXPECT_EQ(e.userProperties.value(QStringLiteral("client_type")).toString(), QStringLiteral("linux"));
            EXPECT_TRUE(e.userProperties.contains(QStringLiteral("device_identifier")));
        }
    }
}

// Both switches are off throughout, which shows that user properties can be set, and forced events
// stored and sent, without consent.
TEST_F(QMEventTrackingManagerTest, user_properties_and_forced_sends)
{
    PathlogService& service = start();
    setSwitches(false, false);
    QMEventTrackingManager::sharedManager().setUserProperty(QStringLiteral("plan"), QStringLiteral("free"));
    // Passing no value removes the property, so the key itself must be gone and not just empty.
    QMEventTrackingManager::sharedManager().setUserProperty(QStringLiteral("client_type"), std::nullopt);
    EXPECT_EQ(service.userProperties().value(QStringLiteral("plan")).toString(), QStringLiteral("free"));
    EXPECT_FALSE(service.userProperties().contains(QStringLiteral("client_type")));

    // The event has to be forced: with consent off, a plain one would not be stored and the send
    // below would have nothing to deliver.
    QMEventTrackingManager::trackEvent(QStringLiteral("mac_x_y"), {}, true);
    // The handler must be in place before the send. The accepted reply is what lets the queue drop
    // to 0 afterwards.
    m_server.setHandler([](const testsupport::FakeHTTPRequest&) {
        return testsupport::FakeHTTPReply { 200, "\"Accepted\"" };
    });
    // Sends what is stored without asking for consent.
    QMEventTrackingManager::forceSendQueuedEvents();
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(service.queuedEventCount(), 0u);
}

// Following the account and linking it are separate steps. The service takes over the user's
// identifier with or without consent, but the alias event that ties the anonymous user to the
// account is stored only with consent.
TEST_F(QMEventTrackingManagerTest, the_alias_event_waits_for_consent)
{
    PathlogService& service = start();
    QMTestStore store;
    auto netServices = QMBaseNetServices::create<AliasTestNetServices>(store.coordinator(), m_server.baseURL());
    netServices->setAuthToken(QMWebAuthToken { QStringLiteral("user-9"), QStringLiteral("secret"), std::nullopt });
    // Counts afresh from the store at each call. The alias event keeps its bare name, without the
    // "quillmark_" prefix that tracked events get.
    auto aliases = [this] {
        int n = 0;
        for (const PathlogEventRef& e : stored())
            n += e->eventName == QStringLiteral("_aliasUser") ? 1 : 0;
        return n;
    };

    setSwitches(false, false);
    QMEventTrackingManager::sharedManager().updateTrackedUser(netServices);
    EXPECT_FALSE(service.isAnonymous());
    EXPECT_EQ(service.userID(), QStringLiteral("user-9"));
    EXPECT_EQ(aliases(), 0);

    // Signing out: any sender but the shared net services means anonymous.
    int notNetServices = 0;
    // The address of a local int serves purely as a pointer that cannot equal the shared net
    // services. This sign-out also matters for the next step, which needs an anonymous user to
    // link.
    QMEventTrackingManager::sharedManager().signedInStateChanged(&notNetServices);
    EXPECT_TRUE(service.isAnonymous());

    // The developer switch stays off, yet the alias event is stored. A plain event with these
    // switches would be published but not recorded, as the third row of the consent gate test
    // shows.
    setSwitches(true, false);
    QMEventTrackingManager::sharedManager().updateTrackedUser(netServices);
    ASSERT_EQ(aliases(), 1);
    EXPECT_FALSE(service.isAnonymous());
    // A renewed token posts the same account again: nothing new to link.
    QMEventTrackingManager::sharedManager().updateTrackedUser(netServices);
    EXPECT_EQ(aliases(), 1);
}

// The two times are one second apart, either side of local midnight, so the stamp must follow the
// local calendar day. 2024 is a leap year: 29 February gives 20240229, and the day after it gives
// 20240301.
TEST(QMEventTrackingManagerDate, local_day_stamps)
{
    const QDate day(2024, 2, 29);
    EXPECT_EQ(QMEventTrackingManager::formattedDateString(QDateTime(day, QTime(23, 59, 59), Qt::LocalTime)),
        QStringLiteral("20240229"));
    EXPECT_EQ(QMEventTrackingManager::formattedDateString(QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime)),
        QStringLiteral("20240301"));
}

namespace {

// The shared net services of a signed-in account for the life of the object.
class SignedInScope {
public:
    // The members are initialised in the order of their declaration: the old shared services are
    // remembered first, then the store is built, then the services that use its coordinator.
    explicit SignedInScope(const QUrl& baseURL)
        : m_previous(QMBaseNetServices::sharedNetServices())
        , m_services(QMBaseNetServices::create<AliasTestNetServices>(m_store.coordinator(), baseURL))
    {
        // The token is set before the services become shared, so whoever looks them up already
        // finds user-9 signed in.
        m_services->setAuthToken(QMWebAuthToken { QStringLiteral("user-9"), QStringLiteral("secret"), std::nullopt });
        QMBaseNetServices::setSharedNetServices(m_services);
        // The token's own notice is posted on the main queue: deliver it now,
        // not in a later test.
        platform::DispatchQueue::drainMainQueue();
    }
    // The previous services go back first, then the main queue is drained. The members are
    // destroyed only after this body, so work still queued runs while m_services and m_store
    // exist.
    ~SignedInScope()
    {
        QMBaseNetServices::setSharedNetServices(m_previous);
        platform::DispatchQueue::drainMainQueue();
    }
    // Meant as the sender of a signed-in notice, where the pointer's identity is what counts. It
    // is valid only while the scope lives.
    const QMBaseNetServices* services() const { return m_services.get(); }

private:
    std::shared_ptr<QMBaseNetServices> m_previous;
    // Must stay declared before m_services: members are destroyed in reverse order, so the
    // services go before the store whose coordinator they were given.
    QMTestStore m_store;
    std::shared_ptr<QMBaseNetServices> m_services;
};

// Goes through the notification centre, so the manager must have registered itself at launch to
// react. A null sender acts as a sign-out, the shared net services as a sign-in.
void postSignedInStateChanged(const void* sender)
{
    platform::NotificationCenter::defaultCenter().post(QMNetServicesSignedInStateChanged, sender);
}

// Tracks two unforced events, so consent decides about both.
void trackUsage()
{
    QMEventTrackingManager::trackAttachmentImportSuccessWithType(QMAttachmentType::image);
    QMEventTrackingManager::trackEvent(QStringLiteral("mac_entry_created"), {});
}

} // namespace

// The developer switch is on, so the missing consent is the only thing that can hold events back.
// The queue is not cleared after the launch, so the count of 0 at the end covers the launch itself
// too.
TEST_F(QMEventTrackingManagerTest, a_launch_without_consent_stores_and_sends_nothing)
{
    setSwitches(false, true);
    // The account is signed in before the launch, so the manager has to pick it up while starting,
    // not from a later notice.
    SignedInScope signedIn(m_server.baseURL());
    ASSERT_TRUE(QMStartEventTracking(startOptions()));
    PathlogService& service = *QMEventTrackingManager::sharedManager().pathlogService();
    // The launch followed the signed-in account, without linking it.
    EXPECT_EQ(service.userID(), QStringLiteral("user-9"));
    // A sign-out followed by a sign-in is the change that stores an alias event when consent is
    // given. Here it must leave the queue empty.
    postSignedInStateChanged(nullptr);
    postSignedInStateChanged(signedIn.services());
    trackUsage();
    QMEventTrackingManager::forceSendQueuedEvents();

    EXPECT_EQ(service.queuedEventCount(), 0u);
    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_TRUE(m_published.isEmpty());
}

// Follows events the whole way: an anonymous launch, a sign-in, two tracked events, one request to
// the server, and a sign-out.
TEST_F(QMEventTrackingManagerTest, a_launch_with_consent_sends_events_to_the_analytics_host)
{
    setSwitches(true, true);
    m_server.setHandler([](const testsupport::FakeHTTPRequest&) {
        return testsupport::FakeHTTPReply { 200, "\"Accepted\"" };
    });
    ASSERT_TRUE(QMStartEventTracking(startOptions()));
    PathlogService& service = *QMEventTrackingManager::sharedManager().pathlogService();
    // Drops anything queued by the launch, so that exactly three events can be expected in the
    // request.
    service.clearQueuedEvents();
    ASSERT_TRUE(service.isAnonymous());
    // Replaces the installation's own identifier with a known one, which the alias event must
    // carry as anonId.
    service.switchToAnonymousUser(QStringLiteral("ANON-LAUNCH"));

    // Created after the launch, unlike in the test without consent, so the running manager learns
    // of the account through notices. The notice posted next may repeat the sign-in, but only one
    // alias event may result.
    SignedInScope signedIn(m_server.baseURL());
    postSignedInStateChanged(signedIn.services());
    EXPECT_EQ(service.userID(), QStringLiteral("user-9"));
    trackUsage();
    QMEventTrackingManager::forceSendQueuedEvents();

    // All three events travel in a single request.
    ASSERT_EQ(m_server.requests().size(), 1);
    const testsupport::FakeHTTPRequest request = m_server.requests().first();
    EXPECT_EQ(request.target, "/rest/v1.1/pathlog/record");
    const nlohmann::json events = nlohmann::json::parse(request.body.toStdString())["events"];
    std::map<std::string, nlohmann::json> byName;
    for (const nlohmann::json& event : events)
        byName[event["_en"]] = event;
    // Both sizes are checked because the map keeps one entry per name: two events of the same name
    // would still give 3 here but only 2 in byName.
    ASSERT_EQ(events.size(), 3u);
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName["_aliasUser"]["anonId"], "ANON-LAUNCH");
    const nlohmann::json& imported = byName["quillmark_mac_attachment_import"];
    EXPECT_EQ(imported["_ui"], "user-9");
    EXPECT_EQ(imported["_ut"], "quillmark:user_id");
    EXPECT_EQ(imported["status"], "success");
    EXPECT_TRUE(byName.count("quillmark_mac_entry_created"));
    EXPECT_EQ(service.queuedEventCount(), 0u);
    // Three events were sent but two published: the alias event reaches the queue without passing
    // through eventsSubject().
    EXPECT_EQ(m_published.size(), 2);

    // Signing out: back to the installation's anonymous identifier.
    postSignedInStateChanged(nullptr);
    EXPECT_TRUE(service.isAnonymous());
    // The identifier comes from the shared settings, so ANON-LAUNCH does not return after the
    // sign-out.
    EXPECT_EQ(service.userID(), QMSharedSettings::defaultSettings().pathlogUUID());
}

TEST_F(QMEventTrackingManagerTest, a_launch_without_an_analytics_host_reports_it_unavailable)
{
    // The test holds only if neither the options nor Secrets names a host; the options are cleared
    // below.
    ASSERT_TRUE(Secrets::analyticsServiceURL().isEmpty()) << "the tests run without service keys";
    setSwitches(true, true);
    QMEventTrackingManager::StartOptions options = startOptions();
    options.service.baseURL = QUrl();
    // Starting reports false, yet the manager still has a service, and tracking and sending may be
    // called on it.
    EXPECT_FALSE(QMStartEventTracking(std::move(options)));
    PathlogService& service = *QMEventTrackingManager::sharedManager().pathlogService();
    service.clearQueuedEvents();
    // Capturing starts after the launch, so the single error expected below comes from the
    // tracking and the forced send. Two events and a send together log it once.
    PathlogLogCapture log;
    trackUsage();
    QMEventTrackingManager::forceSendQueuedEvents();

    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_EQ(log->count('E', QStringLiteral("no host is set")), 1);
}

// Looks at published events only, for which consent is enough, so the developer switch can stay
// off.
TEST_F(QMEventTrackingManagerTest, taps_and_screens_carry_their_names)
{
    setSwitches(true, false);
    using Props = QMap<QString, QString>;
    // The key of the second identifier differs by kind: taps use "secondary_button_identifier",
    // screens use "secondary_identifier". Without a second identifier the key must be absent,
    // since the whole map is compared.
    const struct {
        const char* label;
        std::function<void()> track;
        QString name;
        Props properties;
    } cases[] = {
        { "tap", [] { QMEventTrackingManager::trackButtonTapped(QStringLiteral("a_button")); },
            QStringLiteral("mac_button_tap"),
            Props { { QStringLiteral("button_identifier"), QStringLiteral("a_button") } } },
        { "tap with secondary",
            [] { QMEventTrackingManager::trackButtonTapped(QStringLiteral("a"), false, QStringLiteral("b")); },
            QStringLiteral("mac_button_tap"),
            Props { { QStringLiteral("button_identifier"), QStringLiteral("a") },
                { QStringLiteral("secondary_button_identifier"), QStringLiteral("b") } } },
        { "screen", [] { QMEventTrackingManager::trackScreenViewed(QStringLiteral("s")); },
            QStringLiteral("mac_screen_view"), Props { { QStringLiteral("screen"), QStringLiteral("s") } } },
        { "screen with secondary",
            [] { QMEventTrackingManager::trackScreenViewed(QStringLiteral("s"), false, QStringLiteral("t")); },
            QStringLiteral("mac_screen_view"),
            Props { { QStringLiteral("screen"), QStringLiteral("s") },
                { QStringLiteral("secondary_identifier"), QStringLiteral("t") } } },
    };
    for (const auto& c : cases) {
        m_published.clear();
        c.track();
        ASSERT_EQ(m_published.size(), 1) << c.label;
        EXPECT_EQ(m_published.first().name, c.name) << c.label;
        EXPECT_EQ(m_published.first().properties.value_or(Props()), c.properties) << c.label;
    }
    // Without consent only a forced tap goes through.
    setSwitches(false, false);
    // The last row of the table left one event here, which would spoil the check for an empty
    // list.
    m_published.clear();
    QMEventTrackingManager::trackButtonTapped(QStringLiteral("quiet"));
    EXPECT_TRUE(m_published.isEmpty());
    QMEventTrackingManager::trackButtonTapped(QStringLiteral("loud"), true);
    ASSERT_EQ(m_published.size(), 1);
}
