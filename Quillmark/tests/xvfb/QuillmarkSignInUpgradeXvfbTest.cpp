// The offer of the web sign-in in the real program: a home signed in to an
// account that knows only the platform account's sign-in, on a fake sync
// server on 127.0.0.1 (plain HTTP: the program cannot be told to trust a
// test certificate). At launch the account record brings up the offer; its
// button, clicked, opens the authorize page in the desktop's browser (a
// script registered as the browser), the page's redirect is handed to the
// running program as the desktop hands a link of the scheme (a second copy
// with the link), and the account gets its web sign-in. After quit the
// store's user has it and the offer is marked as made.

#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/defaults/DomainFile.h"
#include "platform/keychain/Keychain.h"
#include "platform/keychain/KeychainFileBackend.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace {

class SignInUpgradeProgram : public RunningCopies {
protected:
    QString preferencesFile() const
    {
        return QDir(home).filePath(
            QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist"));
    }
    bool presetServer(const QUrl& server)
    {
        platform::detail::DomainFile suite(preferencesFile());
        QMStatus written;
        // The analytics question of a signed-in launch was answered before.
        suite.apply({ { QStringLiteral("QMServerURLString"), QVariant(server.toString()) },
                        { QStringLiteral("QMHasSeenAnalyticsAlert"), QVariant(true) } },
            &written);
        return static_cast<bool>(written);
    }
    // The account's token where the program of `home` looks for it.
    bool presetToken(const QMWebAuthToken& token)
    {
        platform::Keychain::setSharedBackend(
            std::make_shared<platform::KeychainFileBackend>(QDir(home).filePath(QStringLiteral("Keychains"))));
        const QMStatus saved = QMWebAuthTokenKeychain::save(
            token, QMNetServices::keychainService(), QMBaseNetServices::keychainAccessGroup());
        platform::Keychain::setSharedBackend(nullptr);
        return saved.ok();
    }
    // The account's local user, as an earlier sign-in left it: the launch
    // signs in only with a user in the store.
    bool presetUser(const QByteArray& accountRecord)
    {
        QMResult<QMWebUser> account = QMWebUser::fromJSON(accountRecord);
        auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(storePath()));
        if (!account || !opened)
            return false;
        const std::shared_ptr<QMDataModel> model = *opened;
        bool saved = false;
        {
            std::unique_ptr<QMManagedObjectContext> writer
                = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            writer->performAndWait([&] {
                saved = QMUser::updateOrCreateCurrentUserWithWebUser(*account, *writer).ok() && writer->save().ok();
            });
        }
        model->tearDown();
        return saved;
    }
    // A browser of the test's own: it notes each page it is asked to open.
    QMap<QString, QString> desktopWithBrowser()
    {
        const QString data = QDir(home).filePath(QStringLiteral("xdg-data"));
        const QString config = QDir(home).filePath(QStringLiteral("xdg-config"));
        EXPECT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
        EXPECT_TRUE(QDir().mkpath(config));
        const QString script = QDir(home).filePath(QStringLiteral("test-browser.sh"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + openedPagesFile().toUtf8() + "'\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile entry(data + QStringLiteral("/applications/test-browser.desktop"));
        EXPECT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" + script.toUtf8()
            + " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
        entry.close();
        QMap<QString, QString> environment {
            { QStringLiteral("XDG_DATA_HOME"), data },
            { QStringLiteral("XDG_CONFIG_HOME"), config },
            { QStringLiteral("XDG_DATA_DIRS"), data },
            { QStringLiteral("BROWSER"), script },
            { QStringLiteral("QM_KEYCHAIN_STORE"), QStringLiteral("file") },
            // No desktop's own opener: xdg-open's generic road.
            { QStringLiteral("XDG_CURRENT_DESKTOP"), QString() },
            { QStringLiteral("DESKTOP_SESSION"), QString() },
        };
        QProcess mime;
        QProcessEnvironment mimeEnvironment = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            mimeEnvironment.insert(it.key(), it.value());
        mime.setProcessEnvironment(mimeEnvironment);
        mime.start(QStringLiteral("xdg-mime"),
            { QStringLiteral("default"), QStringLiteral("test-browser.desktop"),
                QStringLiteral("x-scheme-handler/http") });
        EXPECT_TRUE(platform::uitest::processEnds(mime, 30000) && mime.exitCode() == 0);
        return environment;
    }
    QString openedPagesFile() const { return QDir(home).filePath(QStringLiteral("opened-pages.txt")); }
    QStringList openedPages() const
    {
        QFile file(openedPagesFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // What a browser does with the authorize page: follows it to its
    // redirect, whose address is returned as the server wrote it.
    static QByteArray redirectOf(const QUrl& page)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(page);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = network.get(request);
        waitUntil([&] { return reply->isFinished(); }, 20000);
        const QByteArray location = reply->rawHeader("Location");
        reply->deleteLater();
        return location;
    }
    QStringList storedAuthTypes() const
    {
        QStringList types;
        readStore([&](QMManagedObjectContext& context) {
            if (QMUser* user = QMUser::currentUserInContext(context))
                for (const QMUserAuthType& type : user->typedAuthTypes())
                    types.append(type.rawValue);
        });
        return types;
    }
    static QString requestsSeen(const testsupport::QMFakeSyncServer& server)
    {
        QStringList lines;
        for (const testsupport::QMFakeRequest& request : server.requests())
            lines.append(QString::fromUtf8(request.method + ' ' + request.path));
        return lines.join(QStringLiteral(", "));
    }
    // The sign-in window of the program, once shown.
    QString waitForSignInWindow(const QProcess* process) const
    {
        QString found;
        waitUntil(
            [&] {
                for (const QString& window : windowsOf(process)) {
                    if (windowName(window) == QLatin1String("Sign In"))
                        found = window;
                }
                return !found.isEmpty();
            },
            60000);
        return found;
    }
    // The middle of the window's first tall dark band: the web sign-in
    // button (black on the light appearance), looked for a little right of
    // its left edge, clear of its centred title.
    static std::optional<QPoint> darkButtonIn(const QString& window)
    {
        const QRect area = windowGeometry(window);
        const QImage image = grabScreenImage(area);
        if (image.isNull())
            return std::nullopt;
        const int x = image.width() * 15 / 100;
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            if (QColor(image.pixel(x, y)).lightness() < 60) {
                if (++run == 20)
                    return area.topLeft() + QPoint(x, y - 10);
            } else {
                run = 0;
            }
        }
        return std::nullopt;
    }
};

TEST_F(SignInUpgradeProgram,
    the_offer_is_clicked_through_the_browser_and_the_returned_link_gives_the_account_its_web_sign_in)
{
    QM_REQUIRE_XVFB();
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    testsupport::QMFakeSyncServer server(testsupport::QMFakeHTTPSServer::Transport::plainHTTP);
    const QByteArray account = R"({"id": "U1", "email": "ada@example.org", "credentials": ["Apple ID"]})";
    server.setUser(account);
    server.addToken("held-token");
    server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);

    const QMap<QString, QString> desktop = desktopWithBrowser();
    QMap<QString, QString> firstLaunch = desktop;
    firstLaunch.insert(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
    QProcess* made = start({}, firstLaunch);
    ASSERT_TRUE(platform::uitest::processEnds(*made, 60000) && made->exitCode() == 0);
    ASSERT_TRUE(presetServer(server.baseURL()));
    ASSERT_TRUE(presetUser(account));
    ASSERT_TRUE(presetToken({ QStringLiteral("U1"), QStringLiteral("held-token"), QStringLiteral("ada@example.org") }));

    QProcess* running = start({}, desktop);
    const QString offer = waitForSignInWindow(running);
    ASSERT_FALSE(offer.isEmpty()) << "the account record brought up no offer; the server saw: "
                                  << requestsSeen(server).toStdString();
    // Found once the window is in front and has drawn itself.
    std::optional<QPoint> button;
    waitUntil(
        [&] {
            runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), offer });
            return (button = darkButtonIn(offer)).has_value();
        },
        20000);
    ASSERT_TRUE(button.has_value()) << "no web sign-in button in the offer";
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(button->x()),
            QString::number(button->y()) })
                    .ok());
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"), { QStringLiteral("click"), QStringLiteral("1") }).ok());
    ASSERT_TRUE(waitUntil([&] { return !openedPages().isEmpty(); }, 30000)) << "the click opened no browser";
    const QUrl page(openedPages().constFirst());
    EXPECT_EQ(page.path(), QStringLiteral("/users/sign-in-with-apple/authorize"));
    EXPECT_EQ(page.port(), server.baseURL().port());

    const QByteArray redirect = redirectOf(page);
    ASSERT_TRUE(redirect.startsWith("quillmark2://signInWithAppleLoginIdTokenReady?CC=")) << redirect.toStdString();
    QProcess* link = start({ QString::fromUtf8(redirect) }, desktop);
    ASSERT_TRUE(platform::uitest::processEnds(*link, 60000));
    EXPECT_TRUE(waitUntil([&] { return !windowsOf(running).contains(offer); }, 30000)) << "the offer stayed on screen";
    EXPECT_TRUE(waitUntil([&] { return server.userJSON().contains("SIWA"); }, 30000))
        << "the server never linked the web sign-in";
    EXPECT_TRUE(waitUntil(
        [&] {
            return storedAuthTypes() == QStringList { QStringLiteral("Apple ID"), QStringLiteral("SIWA") };
        },
        30000));

    running->terminate();
    ASSERT_TRUE(platform::uitest::processEnds(*running, 30000));
    EXPECT_EQ(storedAuthTypes(), (QStringList { QStringLiteral("Apple ID"), QStringLiteral("SIWA") }));
    platform::detail::DomainFile suite(preferencesFile());
    const std::optional<QVariant> offered = suite.value(QStringLiteral("QMShouldShowCloudkitUpgrade"));
    ASSERT_TRUE(offered.has_value()) << "the offer was not marked as made";
    EXPECT_FALSE(offered->toBool());
}

} // namespace
