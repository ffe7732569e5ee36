// What a screen reader hears of each password field of the program while a
// password is typed, erased, set and cleared: the events it is sent and the
// field's text interface tell bullets, never the characters. Qt tells of
// changes only while a reader listens: the fields are typed into by a
// second run of this program on a session bus of the test's own with the
// accessibility bus, as the program runs for a user with a screen reader.

#include "Quillmark/Lock/PrefsPasswordSheetController.h"
#include "Quillmark/Lock/PrefsPasswordUnlockSheetController.h"

#include "QMXKit/Account/QMXChangePasswordSheet.h"
#include "QMXKit/Account/QMXEmailedCodeSheet.h"
#include "QMXKit/Account/QMXLoginWindowController.h"
#include "QMXKit/Locking/QMXLockScreenViewController.h"

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"

#include "platform/testsupport/SelfProcess.h"
#include "platform/ui/accessibility/PasswordText.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

namespace {

const QString password = QStringLiteral("walnut");

struct Heard {
    QString field;
    QString text;
};

std::vector<Heard>* heard = nullptr;

// Stands where the accessibility bus would be.
void record(QAccessibleEvent* event)
{
    if (!heard || !event->object())
        return;
    const QString field = event->object()->objectName();
    switch (event->type()) {
    case QAccessible::TextInserted:
        heard->push_back({ field, static_cast<QAccessibleTextInsertEvent*>(event)->textInserted() });
        break;
    case QAccessible::TextRemoved:
        heard->push_back({ field, static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved() });
        break;
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        heard->push_back({ field, updated->textRemoved() + updated->textInserted() });
        break;
    }
    case QAccessible::ValueChanged:
        heard->push_back({ field, static_cast<QAccessibleValueChangeEvent*>(event)->value().toString() });
        break;
    default:
        break;
    }
}

// A window of the program holding password fields, with what keeps it.
struct Host {
    std::shared_ptr<QObject> owner;
    QWidget* widget = nullptr;
};

struct FieldCase {
    const char* name;
    std::function<Host()> make;
    int passwordFields;
};

Host hostOf(QWidget* widget)
{
    return { std::shared_ptr<QObject>(widget), widget };
}

const FieldCase fieldCases[] = {
    { "security_password_sheet", [] { return hostOf(new PrefsPasswordSheetController(nullptr)); }, 3 },
    { "security_unlock_sheet", [] { return hostOf(new PrefsPasswordUnlockSheetController(nullptr)); }, 1 },
    { "lock_screen",
        [] {
            auto controller = std::make_shared<QMXLockScreenViewController>();
            QWidget* view = controller->view();
            return Host { controller, view };
        },
        1 },
    { "account_password_change", [] { return hostOf(new QMXChangePasswordSheet(nullptr, true)); }, 3 },
    { "account_creation",
        [] {
            return hostOf(new QMXEmailedCodeSheet(
                QMXEmailedCodeSheet::Purpose::createAccount, QStringLiteral("reader@example.com")));
        },
        2 },
    { "sign_in_window",
        [] {
            auto controller = std::make_shared<QMXLoginWindowController>();
            QWidget* window = controller->window();
            return Host { controller, window };
        },
        1 },
};

class PasswordFieldsReadingXvfbTest : public ::testing::TestWithParam<FieldCase> {
protected:
    void SetUp() override
    {
        heard = &told;
        QAccessible::installUpdateHandler(&record);
        // As the program's windows do when they are made.
        platform::passwordtext::install();
    }
    void TearDown() override
    {
        heard = nullptr;
        QAccessible::installUpdateHandler(nullptr);
        platform::passwordtext::install();
    }
    std::vector<Heard> told;
};

// Whether `text` holds anything but bullets.
bool tellsCharacters(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c != platform::passwordtext::bullet; });
}

// Runs only as the second process, on the accessibility bus.
TEST_P(PasswordFieldsReadingXvfbTest, DISABLED_readers_hear_bullets_for_what_is_typed)
{
    QM_REQUIRE_XVFB();
    // As a reader's start does: Qt listens once the accessibility bus runs.
    QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000))
        << "the accessibility bus never listened";
    const FieldCase& fieldCase = GetParam();
    const Host host = fieldCase.make();
    ASSERT_TRUE(host.widget);
    host.widget->show();
    QList<QLineEdit*> fields;
    for (QLineEdit* field : host.widget->findChildren<QLineEdit*>()) {
        if (field->echoMode() != QLineEdit::Normal)
            fields.append(field);
    }
    ASSERT_EQ(fields.size(), fieldCase.passwordFields);

    for (QLineEdit* field : fields) {
        if (field->objectName().isEmpty())
            field->setObjectName(field->accessibleName());
        const std::string name = field->objectName().toStdString();
        field->setEnabled(true);
        told.clear();
        QTest::keyClicks(field, password);
        EXPECT_EQ(field->text(), password) << name;
        qsizetype bulletsTyped = 0;
        for (const Heard& event : told)
            bulletsTyped += event.text.size();
        // The reader still hears that six characters were typed.
        EXPECT_EQ(bulletsTyped, password.size()) << name;

        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(field);
        ASSERT_TRUE(read && read->textInterface()) << name;
        const int count = read->textInterface()->characterCount();
        EXPECT_FALSE(read->textInterface()->text(0, count).contains(QStringLiteral("wal"))) << name;
        EXPECT_FALSE(read->text(QAccessible::Value).contains(QStringLiteral("wal"))) << name;
        int start = 0;
        int end = 0;
        EXPECT_FALSE(read->textInterface()
                         ->textAtOffset(0, QAccessible::LineBoundary, &start, &end)
                         .contains(QStringLiteral("wal")))
            << name;

        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        field->setText(password);
        field->clear();
        for (const Heard& event : told) {
            EXPECT_FALSE(tellsCharacters(event.text))
                << name << " told a reader \"" << event.text.toStdString() << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PasswordFields, PasswordFieldsReadingXvfbTest, ::testing::ValuesIn(fieldCases),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(PasswordFieldsReading, readers_hear_bullets_in_every_password_field)
{
    QM_REQUIRE_XVFB();
    const accessibilityprobe::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus";
    const testsupport::SelfRun run = testsupport::runSelf(
        QStringLiteral("PasswordFields/PasswordFieldsReadingXvfbTest.DISABLED_*"), bus.programEnvironment());
    EXPECT_TRUE(
        run.succeeded() && run.output.contains(QStringLiteral("[  PASSED  ] %1 tests.").arg(std::size(fieldCases))))
        << run.output.toStdString();
}

} // namespace
