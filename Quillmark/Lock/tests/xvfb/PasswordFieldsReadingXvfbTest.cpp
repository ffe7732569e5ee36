// What a screen reader hears of each password field of the program while a
// password is typed, erased, set and cleared: the events it is sent and the
// field's text interface tell bullets, never the characters. Qt tells of
// changes only while a reader listens: the fields are typed into by a
// second run of this program on a session bus of the test's own with the
// accessibility bus, as the program runs for a user with a screen reader.
// A reader on that bus (tests/xvfb/text-changes.py) hears bullets from the
// lock screen's field.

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
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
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

const QString primed = QStringLiteral("primed");
const QString primedAgain = QStringLiteral("primed again");

// Runs only as the second process: the lock screen as the program shows
// it, typed into once the reader listens.
TEST(PasswordFieldOnTheBus, DISABLED_types_into_the_lock_screen)
{
    QM_REQUIRE_XVFB();
    QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000))
        << "the accessibility bus never listened";
    QMXLockScreenViewController controller;
    QWidget* view = controller.view();
    auto* plain = new QLineEdit(view);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // Qt learns of the reader's listening from the bus: the plain field
    // changes until the reader has heard it.
    const QString ready = qEnvironmentVariable("QM_READER_READY");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            plain->setText(plain->text() == primed ? primedAgain : primed);
            return QFileInfo::exists(ready);
        },
        120000))
        << "no reader listened";
    auto* field = view->findChild<QLineEdit*>(QStringLiteral("passwordTextField"));
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, password);
    QTest::keyClick(field, Qt::Key_Backspace);
    field->setText(password);
    field->clear();
    // The end, told by a field that shows its text.
    plain->setText(QStringLiteral("over"));
    const QString heard = qEnvironmentVariable("QM_READER_DONE");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(heard); }, 120000)) << "the reader never heard the end";
}

bool touched(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

TEST(PasswordFieldOnTheBus, a_reader_hears_bullets_from_the_lock_screen)
{
    QM_REQUIRE_XVFB();
    const accessibilityprobe::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus";
    QTemporaryDir signs;
    QMap<QString, QString> environment = bus.programEnvironment();
    environment.insert(QStringLiteral("QM_READER_READY"), signs.filePath(QStringLiteral("ready")));
    environment.insert(QStringLiteral("QM_READER_DONE"), signs.filePath(QStringLiteral("done")));
    const std::unique_ptr<QProcess> typing
        = testsupport::startSelf(QStringLiteral("PasswordFieldOnTheBus.DISABLED_*"), environment);
    ASSERT_TRUE(typing->waitForStarted());
    accessibilityprobe::ListeningProbe reader(
        bus, QStringLiteral(QM_TEXT_CHANGES_PROBE), { QString::number(typing->processId()), QStringLiteral("150") });
    ASSERT_TRUE(reader.waitUntilReady()) << reader.heard.toStdString();
    ASSERT_TRUE(reader.waitFor(QRegularExpression(QStringLiteral("(^|\n)insert\t[^\t\n]*\tprimed\n")), 90000))
        << reader.told().toStdString();
    ASSERT_TRUE(touched(signs.filePath(QStringLiteral("ready"))));
    const bool ended = reader.waitFor(QRegularExpression(QStringLiteral("(^|\n)insert\t[^\t\n]*\tover\n")), 90000);
    ASSERT_TRUE(touched(signs.filePath(QStringLiteral("done"))));
    const testsupport::SelfRun run = testsupport::finishSelf(*typing, 60000);
    ASSERT_TRUE(ended) << "heard: " << reader.told().toStdString() << "\ntyping: " << run.output.toStdString();
    EXPECT_TRUE(run.succeeded()) << run.output.toStdString();

    qsizetype bulletsTyped = 0;
    for (const QString& line : reader.told().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString text = line.section(QLatin1Char('\t'), 2);
        if (text == QLatin1String("over") || text == primed || text == primedAgain)
            continue;
        EXPECT_FALSE(tellsCharacters(text)) << "a reader heard \"" << line.toStdString() << "\"";
        if (line.startsWith(QLatin1String("insert\t")))
            bulletsTyped += text.size();
    }
    // The bus passes on some of the keys one by one; the password set is
    // heard whole, as bullets.
    EXPECT_GE(bulletsTyped, password.size()) << reader.told().toStdString();
}

} // namespace
