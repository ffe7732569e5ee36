// The services register: walking services in order one after another, empty registers, and
// registration by identity.
#include "core/sync/NetServices/QMNetServicesRegister.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace net_services_register_test {

// Logs each call and completes it before returning, the hardest case for a register that walks its
// services through completions.
class Service : public QMNetService, public std::enable_shared_from_this<Service> {
public:
    Service(QString name, QStringList* log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void start(const QMWebSession& session, Completion completion) override
    {
        record("start " + m_name + " " + (session.authToken ? session.authToken->token : QString()),
            std::move(completion));
    }
    void stop(Completion completion) override { record("stop " + m_name, std::move(completion)); }
    void reset(Completion completion) override { record("reset " + m_name, std::move(completion)); }
    QString description() const override { return m_name; }

protected:
    // shared_from_this() works only on an object that a shared_ptr already owns, so the tests
    // create each service with make_shared.
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    void record(const QString& line, Completion completion)
    {
        // A call on another thread adds a suffix to its line, which makes the comparison with the
        // expected log fail.
        m_log->append(line + (platform::DispatchQueue::isMainThread() ? "" : " (off main)"));
        completion(); // completes before returning
        // Logged after the completion has returned. If the register called the next service from
        // inside the completion, "start second" would come before "returned first".
        m_log->append("returned " + m_name);
    }
    QString m_name;
    // Not owned, so the list has to outlive the service. The tests declare it before the register
    // for that reason.
    QStringList* m_log;
};

// Takes the flag by reference to see it change while the queue is drained. After 1000 rounds it
// gives up, so a walk that gets stuck fails its test instead of hanging.
void drainUntil(const bool& done)
{
    for (int i = 0; i < 1000 && !done; ++i)
        platform::DispatchQueue::drainMainQueue();
}

TEST(QMNetServicesRegister, walks_services_in_order_one_after_another)
{
    struct Case {
        const char* name;
        std::function<void(QMNetServicesRegister&, std::function<void()>)> walk;
        QString verb;
    };
    const std::vector<Case> cases = {
        { "start",
            [](auto& r, auto done) {
                r.start(QMWebSession { QUrl("https://h"), QMWebAuthToken { "user", "tok", std::nullopt } }, done);
            },
            "start" },
        { "stop", [](auto& r, auto done) { r.stop(done); }, "stop" },
        { "reset", [](auto& r, auto done) { r.reset(done); }, "reset" },
    };
    for (const Case& c : cases) {
        QStringList log;
        QMNetServicesRegister reg;
        for (const char* name : { "first", "second", "third" })
            reg.registerService(std::make_shared<Service>(name, &log));
        bool done = false;
        c.walk(reg, [&] {
            log.append("done");
            done = true;
        });
        drainUntil(done);
        // Only start is given a session, so only its lines end in the token: "start first tok"
        // against "stop first".
        const QString suffix = c.verb == "start" ? " tok" : "";
        const QStringList expected = { c.verb + " first" + suffix, "returned first", c.verb + " second" + suffix,
            "returned second", c.verb + " third" + suffix, "returned third", "done" };
        EXPECT_EQ(log, expected) << c.name;
    }
}

TEST(QMNetServicesRegister, an_empty_register_completes_at_once_and_registration_is_by_identity)
{
    QMNetServicesRegister reg;
    bool done = false;
    reg.stop([&] { done = true; });
    // Checked without draining the queue, so the completion has to run within stop() itself.
    EXPECT_TRUE(done);

    QStringList log;
    auto one = std::make_shared<Service>("one", &log);
    // Has the same name as the first but is another object. Registering one twice counts once, and
    // the twin brings the size to 2.
    auto twin = std::make_shared<Service>("one", &log);
    reg.registerService(one);
    reg.registerService(one);
    reg.registerService(twin);
    EXPECT_EQ(reg.services().size(), 2u);
    // Unregistering a service that was not registered changes nothing, even though the register is
    // not empty.
    reg.unregisterService(std::make_shared<Service>("never", &log));
    EXPECT_EQ(reg.services().size(), 2u);
    reg.unregisterService(one);
    EXPECT_FALSE(reg.hasService(one));
    EXPECT_TRUE(reg.hasService(twin));
}

} // namespace net_services_register_test
