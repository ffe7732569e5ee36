// The exported identifiers: names spelled exactly, lists in order and length, sizes, tags and
// version.
#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>

// Every process spells these the same way, and other installs read them
// back; a changed letter breaks the exchange with older copies.
TEST(QMXExportedIdentifiers, names_are_spelled_letter_for_letter)
{
    // Each row binds the exported constant by reference and sets it against a literal typed out
    // here. The expected text is never built from the constant, so an edit to a constant's value
    // can't change both sides at once.
    const struct {
        const QString& constant;
        const char* value;
    } names[] = {
        { kMainApplicationId, "com.fernwright.quillmark-mac" },
        { kHelperApplicationId, "com.fernwright.quillmark-mac-agent" },
        { kQuillmarkV1MainApplicationId, "com.quillmarkapp.quillmark" },
        { kQuillmarkV1HelperApplicationId, "com.quillmarkapp.quillmark-agent" },
        { QuillmarkRemindersDidChangeNotification, "com.quillmarkapp.QuillmarkRemindersDidChangeNotification" },
        { QuillmarkMenuBarEntryShortcutDidChangeNotification,
            "com.quillmarkapp.QuillmarkMenuBarEntryShortcutDidChangeNotification" },
        { QuillmarkMarkdownDidChangeNotification, "com.quillmarkapp.QuillmarkMarkdownDidChangeNotification" },
        { QuillmarkEmbedMediaDidChangeNotification, "com.quillmarkapp.QuillmarkEmbedMediaDidChangeNotification" },
        { QuillmarkTempScaleDidChangeNotification, "QuillmarkTempScaleDidChangeNotification" },
        { kPrefSpellingAndGrammarSettingsDidChangeNotification, "SpellingAndGrammarSettingsDidChangeNotification" },
        { kPrefJournalFileSharedBookmarkDataKey, "JournalFileSharedBookmarkData" },
        { kPrefJournalFileBookmarkDataKey, "JournalFileBookmarkData" },
        { kPrefJournalPackageURLKey, "JournalPackageURL" },
        { kPrefUseFahrenheitTempScale, "UseFahrenheitTempScale" },
        { QMXDefaultKeyOnAppStartup, "QMXOnAppStartup" },
        { kJournalPackageFileExtension, "quillmark" },
        { kJournalPackageName, "Journal" },
        { kEntryFolderNameInsidePackage, "entries" },
        { kSecurityFileNameInsidePackage, "security.plist" },
        { kFolderNameInsideApplicationSupport, "Quillmark" },
        { kSearchIndexesFolderName, "indexes" },
        { QMCacheImageTypeTimelineThumbnail, "timelineThumb" },
        { QMCacheImageTypePhotosThumbnail, "photosThumb" },
        { QMCacheImageTypeMultiEntryThumbnail, "multiEntryThumb" },
        { kQuillmarkErrorDomain, "com.quillmarkapp.journal" },
    };
    // EXPECT rather than ASSERT, so one run lists each name that differs instead of stopping at
    // the first.
    for (const auto& name : names)
        EXPECT_EQ(name.constant, QString::fromUtf8(name.value));

    // The four reverse-DNS notification names are their constants' names
    // behind the prefix; the temperature one has none.
    const QStringList prefixed { QuillmarkRemindersDidChangeNotification,
        QuillmarkMenuBarEntryShortcutDidChangeNotification, QuillmarkMarkdownDidChangeNotification,
        QuillmarkEmbedMediaDidChangeNotification };
    // The prefix tested runs on into the constant's own first word, so a name with the domain
    // alone in front would fail.
    for (const QString& name : prefixed)
        EXPECT_TRUE(name.startsWith(QStringLiteral("com.quillmarkapp.Quillmark"))) << name.toStdString();
    // Without any dot the name can't carry a reverse-DNS prefix of any kind.
    EXPECT_FALSE(QuillmarkTempScaleDidChangeNotification.contains(QLatin1Char('.')));
}

TEST(QMXExportedIdentifiers, lists_keep_their_order_and_length)
{
    // Copied into a QStringList so that one comparison covers length, order and spelling: a
    // missing, added or swapped entry fails it.
    const QStringList reminders(V1ReminderPreferences.begin(), V1ReminderPreferences.end());
    EXPECT_EQ(reminders,
        (QStringList { QStringLiteral("RemindersFrequency"), QStringLiteral("RemindersInterval"),
            QStringLiteral("RemindersBaseDate"), QStringLiteral("RemindersBaseDateTimezone"),
            QStringLiteral("RemindersValidPeriod"), QStringLiteral("RemindersPlaySound"),
            QStringLiteral("RemindersOpenMenuBar"), QStringLiteral("RemindersSendToNotificationCenter") }));
    const QStringList startup(QMXDefaultValuesOnAppStartup.begin(), QMXDefaultValuesOnAppStartup.end());
    // The order is part of the check, so moving "map" before "photos" fails even though the same
    // six values remain.
    EXPECT_EQ(startup,
        (QStringList { QStringLiteral("createEntry"), QStringLiteral("lastSelected"), QStringLiteral("timeline"),
            QStringLiteral("photos"), QStringLiteral("map"), QStringLiteral("calendar") }));
}

TEST(QMXExportedIdentifiers, sizes_tags_and_version)
{
    // QSizeF compares with a small tolerance, so rounding noise passes but a changed size doesn't.
    EXPECT_EQ(QMXThumbnailForTimelineImageSize, QSizeF(154.0, 154.0));
    EXPECT_EQ(QMXThumbnailForPhotosImageSize, QSizeF(400.0, 400.0));
    // The three tags are plain integers and must match exactly.
    EXPECT_EQ(QMXJournalMenuItemTag, 1000);
    EXPECT_EQ(QMXJournalWindowMenuItemTag, 1001);
    EXPECT_EQ(formatMenuTag, 1111);

    // The cast lets the C string functions read the constant's bytes. They stop at a zero byte, so
    // the constant has to be terminated.
    const char* version = reinterpret_cast<const char*>(QMXKitVersionString);
    const char* prefix = "@(#)PROGRAM:QMXKit  PROJECT:Quillmark-Mac-";
    // This must be an ASSERT: the next step skips the prefix by its length, which is valid only
    // once the prefix is known to be there.
    ASSERT_EQ(std::strncmp(version, prefix, std::strlen(prefix)), 0) << version;
    // What remains is the version number and a newline, for example "12\n".
    const QString build = QString::fromLatin1(version + std::strlen(prefix));
    // Checked first because chopped(1) removes the last character whatever it is; without the
    // newline, "12" would be read as 1.
    ASSERT_TRUE(build.endsWith(QLatin1Char('\n'))) << version;
    bool ok = false;
    // A failed conversion returns 0.0, so ok is what tells bad text from a real zero.
    const double number = build.chopped(1).toDouble(&ok);
    EXPECT_TRUE(ok) << version;
    // Compared as numbers, not as text, so "12" and "12.0" both agree with 12.0.
    EXPECT_EQ(number, QMXKitVersionNumber);
    // Two zeros would pass the comparison above, so a version left at zero is caught here.
    EXPECT_GT(QMXKitVersionNumber, 0.0);
}
