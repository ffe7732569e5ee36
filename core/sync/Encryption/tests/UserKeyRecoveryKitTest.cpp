// The recovery kit: the template with key, QR code and inline logo, replaced placeholders, and
// missing resources.
#include "core/sync/Encryption/UserKeys/UserKeyRecoveryKit.h"

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "platform/foundation/Process/Bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const UserMasterKey kitKey(QStringLiteral("1234"), QByteArray("ABCDEFGHJKLMNPQRTUVWXYZ23467892"));

QByteArray dataURLBytes(const QString& page, const QString& prefix)
{
    const QRegularExpression pattern(QRegularExpression::escape(prefix) + QStringLiteral("([A-Za-z0-9+/=]*)"));
    const QRegularExpressionMatch match = pattern.match(page);
    return match.hasMatch() ? QByteArray::fromBase64(match.captured(1).toLatin1()) : QByteArray();
}

TEST(UserKeyRecoveryKit, the_core_template_carries_the_key_its_qr_code_and_the_logo_inline)
{
    const std::optional<QString> page = UserKeyRecoveryKit::recoveryKitHTML(kitKey);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->contains(kitKey.userString()));
    EXPECT_FALSE(page->contains(QStringLiteral("{{$"))) << "every placeholder is filled";
    // No outside files: every source is a data URL.
    const QRegularExpression sources(QStringLiteral(R"re(src="([^"]*)")re"));
    int count = 0;
    for (const QRegularExpressionMatch& match : sources.globalMatch(*page)) {
        ++count;
        EXPECT_TRUE(match.captured(1).startsWith(QStringLiteral("data:image/"))) << match.captured(1).toStdString();
    }
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(page->contains(QStringLiteral("href=")));

    const QImage qr = QImage::fromData(dataURLBytes(*page, QStringLiteral("data:image/png;base64,")), "PNG");
    ASSERT_FALSE(qr.isNull());
    EXPECT_EQ(
        qr.convertToFormat(QImage::Format_Grayscale8), kitKey.urlQRCode().convertToFormat(QImage::Format_Grayscale8));
    EXPECT_TRUE(dataURLBytes(*page, QStringLiteral("data:image/svg+xml;base64,")).startsWith("<svg"));
}

TEST(UserKeyRecoveryKit, placeholders_are_replaced_wherever_they_stand)
{
    const QString logoURL
        = QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(QByteArray("<svg/>").toBase64());
    const struct {
        const char* label;
        QString pageTemplate;
        std::optional<QByteArray> logo;
        QString expected;
    } cases[] = {
        { "key twice", QStringLiteral("a {{$key}} b {{$key}}"), QByteArray("<svg/>"),
            QStringLiteral("a ") + kitKey.userString() + QStringLiteral(" b ") + kitKey.userString() },
        { "no placeholders", QStringLiteral("<p>plain {{key}} $key</p>"), QByteArray("<svg/>"),
            QStringLiteral("<p>plain {{key}} $key</p>") },
        { "logo", QStringLiteral("[{{$quillmark-logo-svg}}]"), QByteArray("<svg/>"),
            QLatin1Char('[') + logoURL + QLatin1Char(']') },
        { "no logo", QStringLiteral("[{{$quillmark-logo-svg}}]{{$key}}"), std::nullopt,
            QStringLiteral("[]") + kitKey.userString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(UserKeyRecoveryKit::fill(c.pageTemplate, c.logo, kitKey), c.expected);
    }
}

TEST(UserKeyRecoveryKit, a_bundle_without_template_gives_no_page_and_one_without_logo_an_empty_logo)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    platform::Bundle* bundle = platform::Bundle::atPath(directory.path());
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(UserKeyRecoveryKit::recoveryKitHTML(kitKey, *bundle));

    QFile pageTemplate(QDir(directory.path()).filePath(QStringLiteral("UserKeyRecoveryKitTemplate.txt")));
    ASSERT_TRUE(pageTemplate.open(QIODevice::WriteOnly));
    pageTemplate.write("<img src=\"{{$quillmark-logo-svg}}\"><img src=\"{{$qr-data}}\">{{$key}}");
    pageTemplate.close();
    const std::optional<QString> page = UserKeyRecoveryKit::recoveryKitHTML(kitKey, *bundle);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->startsWith(QStringLiteral("<img src=\"\"><img src=\"data:image/png;base64,")));
    EXPECT_TRUE(page->endsWith(kitKey.userString()));
}

} // namespace
