// The account sheets on a real X server, each showing its problem line: the
// e-mailed code sheet (no sync server to ask), the password sheet (two
// passwords that differ). Light, dark, 2x and with a large font, every text
// has its room and the problem reads against the sheet. The screenshots go
// to docs/screenshots/pickers-account/.

#include "QMXKit/Account/QMXChangePasswordSheet.h"
#include "QMXKit/Account/QMXEmailedCodeSheet.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

using namespace platform::uitest;

namespace account_sheets_look_test {

struct Look {
    const char* testName;
    const char* suffix;
    bool dark;
    double points; // 0: the default font
    int ratio;
};

class AccountSheetsLook : public testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        desktopLook.emplace(DesktopLook { GetParam().suffix, GetParam().dark, GetParam().points, GetParam().ratio });
    }
    void TearDown() override { desktopLook.reset(); }

    // The sheet over a window of its own, laid out and drawn at the case's
    // pixel ratio; checks the texts' room and the problem line's contrast.
    void checkLook(platform::Sheet& sheet, QWidget& host, QLabel* problem, const QString& name)
    {
        ASSERT_TRUE(waitUntil([&] { return sheet.windowHandle() && sheet.windowHandle()->isExposed(); }));
        sheet.adjustSize();
        ASSERT_TRUE(waitUntil([&] { return problem->isVisible() && problem->height() > 0; }));
        const int ratio = GetParam().ratio;
        QImage picture(sheet.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(sheet.palette().color(QPalette::Window));
        sheet.render(&picture);
        const Screenshot shot
            = saveScreenshot(picture, QStringLiteral("pickers-account"), name + QString::fromLatin1(GetParam().suffix));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        EXPECT_TRUE(cutTextsIn(&sheet).isEmpty()) << cutTextsIn(&sheet).join(u'\n').toStdString();

        QImage flat = picture;
        flat.setDevicePixelRatio(1);
        const QRect area(problem->mapTo(&sheet, QPoint(0, 0)) * ratio, problem->size() * ratio);
        const QList<TextRun> runs = textRunsIn(flat, area);
        EXPECT_FALSE(runs.isEmpty()) << "the problem line shows";
        QStringList weak;
        for (const TextRun& run : runs) {
            if (run.ratio < 4.5)
                weak.append(describeRun(run));
        }
        EXPECT_TRUE(weak.isEmpty()) << weak.join(u'\n').toStdString();
        sheet.endSheet(platform::ModalResponseCancel);
        host.close();
    }

    std::optional<DesktopLookScope> desktopLook;
};

TEST_P(AccountSheetsLook, the_emailed_code_sheet_shows_its_problem_readably)
{
    QM_REQUIRE_XVFB();
    QWidget host;
    host.resize(300, 200);
    ASSERT_TRUE(showAndActivate(&host));
    QMXEmailedCodeSheet sheet(QMXEmailedCodeSheet::Purpose::resetPassword, QStringLiteral("ada@example.org"), &host);
    ASSERT_TRUE(sheet.beginSheet(&host));
    // No sync server in this program: the sheet says so.
    sheet.sendCode();
    checkLook(sheet, host, sheet.errorLabel(), QStringLiteral("emailed-code-sheet"));
}

TEST_P(AccountSheetsLook, the_password_sheet_shows_its_problem_readably)
{
    QM_REQUIRE_XVFB();
    QWidget host;
    host.resize(300, 200);
    ASSERT_TRUE(showAndActivate(&host));
    QMXChangePasswordSheet sheet(nullptr, true, &host);
    ASSERT_TRUE(sheet.beginSheet(&host));
    sheet.currentPasswordField()->setText(QStringLiteral("old-secret"));
    sheet.newPasswordField()->setText(QStringLiteral("new-secret"));
    sheet.confirmPasswordField()->setText(QStringLiteral("new-secrets"));
    sheet.changePassword();
    checkLook(sheet, host, sheet.errorLabel(), QStringLiteral("change-password-sheet"));
}

INSTANTIATE_TEST_SUITE_P(Looks, AccountSheetsLook,
    testing::Values(Look { "light", "", false, 0, 1 }, Look { "dark", "-dark", true, 0, 1 },
        Look { "twice", "-2x", false, 0, 2 }, Look { "large_font", "-large-font", false, 16, 1 }),
    [](const testing::TestParamInfo<Look>& info) { return std::string(info.param.testName); });

} // namespace account_sheets_look_test
