// Pasting rich text from other programs into an entry, through the text
// view's Paste with the edit controller as its host: flat RTFD, an RTFD
// package, RTF alone and RTF beside plain text each put their text in
// once, read in the code page the document names.

#include "QMXKit/EditController/tests/EditControllerTestSupport.h"

#include "core/entities/Body/tests/RTFDFixtures.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/Pasteboard.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using editcontrollertest::ControllerWindow;

namespace {

QString writePackage(const QString& folder, const QByteArray& rtf)
{
    const QString package = QDir(folder).filePath(QStringLiteral("Notes.rtfd"));
    QDir().mkpath(package);
    QFile text(QDir(package).filePath(QStringLiteral("TXT.rtf")));
    EXPECT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(rtf);
    return package;
}

} // namespace

TEST(QMXEntryEditViewControllerPaste, rich_text_from_other_programs_goes_in_once_in_its_code_page)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("paste-rich-text"));
    const QByteArray cyrillic = "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1\\'e2 harbour\\par}";
    struct Case {
        const char* name;
        platform::PasteboardItem item;
        QString pasted; // the text that must be in the entry once
        QString absent; // text that must not be in it
    };
    platform::PasteboardItem flat;
    flat.setData(rtfdfixtures::flatRTFD({ { "TXT.rtf", rtfdfixtures::packageText("Harbour line", {}, "\\par") } }),
        UTTypeFlatRTFD);
    platform::PasteboardItem flatCyrillic;
    flatCyrillic.setData(rtfdfixtures::flatRTFD({ { "TXT.rtf", cyrillic } }), UTTypeFlatRTFD);
    const platform::PasteboardItem package = platform::PasteboardItem::forURL(
        QUrl::fromLocalFile(writePackage(folder, rtfdfixtures::packageText("Package line", {}, "\\par"))));
    platform::PasteboardItem rtfAlone;
    rtfAlone.setData(cyrillic, UTTypeRTF);
    platform::PasteboardItem rtfBreaks;
    rtfBreaks.setData("{\\rtf1 one\\line two\\page three\\sect four}", UTTypeRTF);
    platform::PasteboardItem rtfAndRTFD = flat;
    rtfAndRTFD.setData("{\\rtf1 Harbour line}", UTTypeRTF);
    platform::PasteboardItem rtfAndPlain;
    rtfAndPlain.setData("{\\rtf1 Rich line}", UTTypeRTF);
    rtfAndPlain.setString(QStringLiteral("Plain line"), platform::TypeIdentifier::UTF8PlainText);
    const Case cases[] = {
        { "flat RTFD", flat, QStringLiteral("Harbour line"), {} },
        { "flat RTFD in a code page", flatCyrillic, QString::fromUtf8("Абв harbour"), QString::fromUtf8("Àáâ") },
        { "RTFD package", package, QStringLiteral("Package line"), {} },
        { "RTF alone", rtfAlone, QString::fromUtf8("Абв harbour"), {} },
        { "RTF breaks", rtfBreaks, QStringLiteral("one\ntwo\nthree\nfour"), QStringLiteral("\u2028") },
        { "RTF beside flat RTFD", rtfAndRTFD, QStringLiteral("Harbour line"), {} },
        { "RTF beside plain text", rtfAndPlain, QStringLiteral("Plain line"), QStringLiteral("Rich line") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerWindow w;
        platform::Pasteboard& clipboard = platform::Pasteboard::general();
        clipboard.clearContents();
        clipboard.writeItems({ c.item });
        EXPECT_TRUE(w.textView().validateUserInterfaceItem(QStringLiteral("paste:")));
        w.textView().doCommandBySelector(QStringLiteral("paste:"));
        const QMRichTextStorage& storage = w.editor().textStorage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return storage.string().contains(c.pasted); }))
            << storage.string().toStdString();
        // Both roads of a paste end on the main queue: let every one run.
        ControllerWindow::settle();
        ControllerWindow::settle();
        EXPECT_EQ(storage.string().count(c.pasted), 1) << storage.string().toStdString();
        EXPECT_TRUE(storage.string().startsWith(QStringLiteral("Title\nThe body"))) << storage.string().toStdString();
        if (!c.absent.isEmpty()) {
            EXPECT_FALSE(storage.string().contains(c.absent)) << storage.string().toStdString();
        }
    }
    platform::Pasteboard::general().clearContents();
}
