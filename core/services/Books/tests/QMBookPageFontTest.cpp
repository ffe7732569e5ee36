// Book page fonts: Lato faces resolve to the packaged Lato and unshipped faces become the system
// font.
#include "core/services/Books/QMBookPageFont.h"
#include "core/services/Books/QMPDFContentTitlePage.h"

#include "core/foundation/Appearance/QMFont.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>

TEST(QMBookPageFont, lato_faces_resolve_to_the_packaged_lato)
{
    // Without the packaged file the family and weight checks below could not hold, so the test is
    // skipped instead of failing.
    if (!QFile::exists(QMPackagedLatoFolder + QStringLiteral("/Lato-Regular.ttf"))) {
        GTEST_SKIP() << "the Lato package is not installed";
    }
    EXPECT_WITH_FONTS({
        struct Case {
            // The name asked for, such as "Lato-Bold", carries the weight; the family must still
            // resolve to plain "Lato", with the weight reported separately as bold.
            QFont font;
            double size;
            bool bold;
        };
        const QList<Case> cases {
            { bookPageFont(QStringLiteral("Lato"), 8), 8, false },
            { bookPageFont(QStringLiteral("Lato-Bold"), 6), 6, true },
            { QMPDFContentTitlePage::colophonFont(), 6, true },
        };
        for (const Case& test : cases) {
            // What the font system resolved, not only what was asked for.
            const QFontInfo resolved(test.font);
            EXPECT_EQ(resolved.family(), QStringLiteral("Lato")) << test.font.toString().toStdString();
            EXPECT_EQ(resolved.bold(), test.bold) << test.font.toString().toStdString();
            // The size is read from the requested font, not from the resolved one, so it checks
            // what bookPageFont and colophonFont put into the QFont.
            EXPECT_DOUBLE_EQ(test.font.pointSizeF(), test.size);
        }
    });
}

TEST(QMBookPageFont, a_face_that_is_not_shipped_becomes_the_system_font_of_its_size)
{
    EXPECT_WITH_FONTS({
        for (const char* face : { "Tungsten-Medium", "Avenir-Black", "NoSuchFace" }) {
            const QFont substituted = bookPageFont(QString::fromLatin1(face), 21);
            // Comparing with systemFontOfSize at run time avoids naming a family here, since the
            // system font differs between platforms. Only family and size are checked, so the
            // "Medium" or "Black" in the face name may be lost.
            EXPECT_EQ(substituted.family(), systemFontOfSize(21).family()) << face;
            EXPECT_DOUBLE_EQ(substituted.pointSizeF(), 21) << face;
        }
    });
}
