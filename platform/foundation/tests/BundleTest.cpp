// Bundles: info dictionaries, resources and localizations, preferred languages, named and main
// bundles, and the environment's choice.
#include "platform/foundation/Process/Bundle.h"

#include "platform/testsupport/SelfProcess.h"
#include "platform/foundation/Archives/PropertyList.h"
#include "platform/testsupport/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::Bundle;
using platform::PropertyList;
using platform::PropertyListFormat;

namespace {

// Checks Bundle against directories written for each test and against paths worked out from the
// running executable. makeBundle() writes a small bundle into a scratch directory and returns its
// path, which the tests hand to Bundle::atPath() before comparing lookups with the known contents.
// The preferred languages are state shared by the whole process, so tests that depend on them hold
// a Languages object while they look things up. The main bundle chosen by the environment is
// checked in a child process.
const QString kIdentifier = QStringLiteral("com.fernwright.quillmark.bundletest");

// A failed ASSERT_TRUE returns from this helper only. The test is marked as failed but goes on, so
// later checks may fail as a consequence.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

void writePlist(const QString& path, const QVariantMap& map)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(PropertyList::writeFile(path, map, PropertyListFormat::XML).ok()) << path.toStdString();
}

// A bundle directory with global, subdirectory and localized resources.
QString makeBundle()
{
    const QDir dir(testsupport::makeScratchDirectory(QStringLiteral("bundle")));
    writePlist(dir.filePath(QStringLiteral("Info.plist")),
        { { QStringLiteral("CFBundleIdentifier"), kIdentifier },
            { QStringLiteral("CFBundleName"), QStringLiteral("Bundle Test") },
            { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2.3") },
            { QStringLiteral("CFBundleVersion"), QStringLiteral("1000") } });
    writeFile(dir.filePath(QStringLiteral("Template.html")), "<html/>");
    writeFile(dir.filePath(QStringLiteral("styles/Theme.css")), "body{}");
    writeFile(dir.filePath(QStringLiteral("en.lproj/Welcome.txt")), "Welcome");
    writeFile(dir.filePath(QStringLiteral("de.lproj/Welcome.txt")), "Willkommen");
    // The two languages differ on purpose: "Only English" has no German entry, and the Errors
    // table below exists only in German. The string tests use these gaps to see which table
    // answered.
    writePlist(dir.filePath(QStringLiteral("en.lproj/Localizable.plist")),
        { { QStringLiteral("Hello"), QStringLiteral("Hello") },
            { QStringLiteral("Only English"), QStringLiteral("Only in English") } });
    writePlist(dir.filePath(QStringLiteral("de.lproj/Localizable.plist")),
        { { QStringLiteral("Hello"), QStringLiteral("Hallo") } });
    writePlist(
        dir.filePath(QStringLiteral("de.lproj/Errors.plist")), { { QStringLiteral("E1"), QStringLiteral("Fehler") } });
    // The path is absolute and has no trailing slash, so tests can compare it directly with path()
    // and append "/..." to it.
    return dir.absolutePath();
}

// Sets the user's languages for one test.
struct Languages {
    explicit Languages(const QStringList& languages) { Bundle::setPreferredLanguages(languages); }
    // Sets an empty list instead of restoring the earlier one, so an inner Languages object would
    // also end the effect of an outer one.
    ~Languages() { Bundle::setPreferredLanguages({}); }
};

QString executableDirectory()
{
    // The link is resolved to the real file and its last component dropped: /b/bin/tests becomes
    // /b/bin.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

TEST(Bundle, reads_its_info_dictionary_and_is_unique_per_directory)
{
    const QString path = makeBundle();
    Bundle* bundle = Bundle::atPath(path);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->path(), path);
    EXPECT_EQ(bundle->bundleIdentifier(), kIdentifier);
    EXPECT_EQ(bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString(),
        QStringLiteral("1.2.3"));
    // Counts the keys makeBundle() writes to Info.plist, so a key added there changes this number.
    EXPECT_EQ(bundle->infoDictionary().size(), 4);
    EXPECT_FALSE(bundle->objectForInfoDictionaryKey(QStringLiteral("Missing")).isValid());
    // The comparison depends on order: "de" must come before "en", although makeBundle() writes
    // the English folder first.
    EXPECT_EQ(bundle->localizations(), (QStringList { QStringLiteral("de"), QStringLiteral("en") }));
    // Info.plist names no development language, so "en" here is the default.
    EXPECT_EQ(bundle->developmentLocalization(), QStringLiteral("en"));

    // Pointers are compared, not paths: a trailing slash or a detour through "styles/.." must lead
    // to the very same Bundle object.
    EXPECT_EQ(Bundle::atPath(path + QStringLiteral("/")), bundle);
    EXPECT_EQ(Bundle::atPath(path + QStringLiteral("/styles/..")), bundle);
    EXPECT_EQ(Bundle::atPath(path + QStringLiteral("/does-not-exist")), nullptr);
    // An existing path is not enough, since a regular file gives no bundle either.
    EXPECT_EQ(Bundle::atPath(path + QStringLiteral("/Template.html")), nullptr);

    // A directory without Info.plist is a bundle without information.
    Bundle* bare = Bundle::atPath(path + QStringLiteral("/styles"));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->infoDictionary().isEmpty());
    EXPECT_TRUE(bare->bundleIdentifier().isEmpty());
}

TEST(Bundle, finds_global_subdirectory_and_localized_resources)
{
    const QString path = makeBundle();
    Bundle* bundle = Bundle::atPath(path);
    ASSERT_NE(bundle, nullptr);

    struct Case {
        QStringList languages;
        const char* name;
        const char* extension;
        const char* subdirectory;
        const char* expected; // relative to the bundle, or "" for none
    };
    // The extension may be given separately, as part of the name or with a leading dot. "Theme"
    // without its subdirectory expects nothing, because a lookup does not search subdirectories by
    // itself.
    const Case cases[] = {
        { {}, "Template", "html", "", "Template.html" },
        { {}, "Template.html", "", "", "Template.html" },
        { {}, "Template", ".html", "", "Template.html" },
        { {}, "Theme", "css", "styles", "styles/Theme.css" },
        { {}, "Theme", "css", "", "" },
        { {}, "Missing", "txt", "", "" },
        { { QStringLiteral("de-DE") }, "Welcome", "txt", "", "de.lproj/Welcome.txt" },
        { { QStringLiteral("en-GB") }, "Welcome", "txt", "", "en.lproj/Welcome.txt" },
        // No localization for French: the development localization answers.
        { { QStringLiteral("fr-FR") }, "Welcome", "txt", "", "en.lproj/Welcome.txt" },
    };
    for (const Case& c : cases) {
        // Cases without languages run as English. The object lives for one pass of the loop, so
        // its destructor clears the list before the next case sets its own.
        Languages languages(c.languages.isEmpty() ? QStringList { QStringLiteral("en") } : c.languages);
        const QString found = bundle->pathForResource(
            QString::fromUtf8(c.name), QString::fromUtf8(c.extension), QString::fromUtf8(c.subdirectory));
        // A resource that is not found must give an empty path, and below an empty QUrl instead of
        // a file URL made from an empty path.
        const QString expected = *c.expected ? QDir(path).filePath(QString::fromUtf8(c.expected)) : QString();
        EXPECT_EQ(found, expected) << c.name << " " << c.languages.join(',').toStdString();
        const QUrl url = bundle->urlForResource(
            QString::fromUtf8(c.name), QString::fromUtf8(c.extension), QString::fromUtf8(c.subdirectory));
        EXPECT_EQ(url, expected.isEmpty() ? QUrl() : QUrl::fromLocalFile(expected)) << c.name;
    }
}

TEST(Bundle, localized_strings_follow_the_preferred_languages)
{
    Bundle* bundle = Bundle::atPath(makeBundle());
    ASSERT_NE(bundle, nullptr);
    // Set after the bundle was obtained, so the lookups below must follow the languages in force
    // now, not those at the time of atPath().
    Languages languages({ QStringLiteral("de-CH"), QStringLiteral("en-US") });
    EXPECT_EQ(bundle->preferredLocalizations(), (QStringList { QStringLiteral("de"), QStringLiteral("en") }));

    struct Case {
        const char* key;
        const char* value;
        const char* table;
        const char* expected;
    };
    // The cases fix the order of answers: the German table, the English table, the caller's value,
    // and last the key itself. Tables stay separate, so "E1" is found in Errors but comes back as
    // the bare key when the default table is asked.
    const Case cases[] = {
        { "Hello", "", "", "Hallo" },
        { "Hello", "", "Localizable", "Hallo" },
        { "Only English", "", "", "Only in English" }, // missing in German: English answers
        { "Missing", "", "", "Missing" },
        { "Missing", "Fallback", "", "Fallback" },
        { "E1", "", "Errors", "Fehler" },
        { "E1", "", "", "E1" },
        { "Hello", "", "NoSuchTable", "Hello" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            bundle->localizedString(QString::fromUtf8(c.key), QString::fromUtf8(c.value), QString::fromUtf8(c.table)),
            QString::fromUtf8(c.expected))
            << c.key << " / " << c.table;
    }
}

TEST(Bundle, preferred_localizations_match_languages_then_fall_back)
{
    struct Case {
        QStringList available;
        QStringList languages;
        QString development;
        QStringList expected;
    };
    const QString en = QStringLiteral("en");
    // Matching ignores case and treats "-" and "_" alike, but results keep the spelling of the
    // available list: "fr-CA" against "fr_CA" gives "fr_CA". A region without its own localization
    // falls back to the plain language, so "pt-PT" picks "pt" and not "pt-BR". The development
    // localization is appended if not already present, even when it is not available: only "de"
    // available and "ja" wanted gives "en".
    const Case cases[] = {
        { { "de", "en", "fr-CA" }, { "fr-CA" }, en, { "fr-CA", "en" } },
        { { "de", "en", "fr-CA" }, { "fr_CA" }, en, { "fr-CA", "en" } },
        { { "de", "en", "fr_CA" }, { "fr-CA" }, en, { "fr_CA", "en" } },
        { { "de", "en" }, { "de-CH", "en-US" }, en, { "de", "en" } },
        { { "de", "en" }, { "en-US", "de-CH" }, en, { "en", "de" } },
        { { "de", "en" }, { "ja" }, en, { "en" } },
        { { "de" }, { "ja" }, en, { "en" } },
        { { "pt-BR", "pt" }, { "pt-PT" }, en, { "pt" } },
        { { "zh-Hans", "en" }, { "zh-hans" }, en, { "zh-Hans", "en" } },
        { { "de", "fr" }, { "ja" }, QStringLiteral("fr"), { "fr" } },
        { {}, { "de" }, en, { "en" } },
    };
    for (const Case& c : cases) {
        // The function works on its arguments alone, so no bundle directory and no Languages
        // object are needed.
        EXPECT_EQ(Bundle::preferredLocalizationsFrom(c.available, c.languages, c.development), c.expected)
            << c.available.join(',').toStdString() << " for " << c.languages.join(',').toStdString();
    }
}

TEST(Bundle, named_bundles_are_looked_up_beside_the_library_then_the_executable)
{
    // Only its address matters. It is static so that it lies in the program's own image; an
    // ordinary local would be on the stack and identify no module.
    static const char anchorInThisProgram = 0;
    // cleanPath() folds the ".." textually, so /b/bin becomes /b/share/quillmark/QMSomething.
    const QString expected = QDir::cleanPath(executableDirectory() + QStringLiteral("/../share/quillmark/QMSomething"));
    const QStringList fromProgram = Bundle::candidateDirectories(QStringLiteral("QMSomething"), &anchorInThisProgram);
    // The anchor's module is the executable itself, so both lookup places coincide and the
    // directory must be listed once.
    EXPECT_EQ(fromProgram, QStringList { expected });

    // The platform library lives in <build>/lib beside <build>/bin, so its
    // bundles resolve to the same share directory.
    const auto inLibrary = reinterpret_cast<const void*>(&Bundle::atPath);
    const QStringList fromLibrary = Bundle::candidateDirectories(QStringLiteral("QMSomething"), inLibrary);
    ASSERT_FALSE(fromLibrary.isEmpty());
    // Only the first entry is compared, because a candidate for the executable may follow it.
    EXPECT_EQ(fromLibrary.first(), expected);

    EXPECT_EQ(Bundle::forName(QStringLiteral("QMNoSuchBundle-7f3a")), nullptr);
    EXPECT_EQ(QM_OWN_BUNDLE(QStringLiteral("QMNoSuchBundle-7f3a")), nullptr);
    EXPECT_EQ(Bundle::forName(QString()), nullptr);
}

TEST(Bundle, main_bundle_is_named_after_the_executable)
{
    // With the variable set, main() would be the chosen directory and the path worked out below
    // would not apply.
    if (!qEnvironmentVariableIsEmpty("QUILLMARK_MAIN_BUNDLE"))
        GTEST_SKIP() << "the environment chooses the main bundle";
    const QString expected = QDir::cleanPath(executableDirectory() + QStringLiteral("/../share/quillmark/")
        + QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), -1));
    EXPECT_EQ(Bundle::main().path(), expected);
    // Two calls must return the same object, so a reference to it can be compared by address.
    EXPECT_EQ(&Bundle::main(), &Bundle::main());
}

TEST(Bundle, main_bundle_can_be_chosen_by_the_environment)
{
    const QString path = makeBundle();
    // A new process has the variable in place before its first call to main(), whatever this
    // process has already asked for. The string must match the suite and test name of the helper
    // below, including the DISABLED_ prefix that keeps it out of ordinary runs.
    const testsupport::SelfRun child = testsupport::runSelf(QStringLiteral("BundleHelper.DISABLED_reportMainBundle"),
        { { QStringLiteral("QUILLMARK_MAIN_BUNDLE"), path },
            { QStringLiteral("QM_TEST_EXPECTED_BUNDLE_ID"), kIdentifier } });
    EXPECT_TRUE(child.helperPassed()) << child.output.toStdString();
}

// Runs only as the child of the test above.
TEST(BundleHelper, DISABLED_reportMainBundle)
{
    const QString expected = qEnvironmentVariable("QM_TEST_EXPECTED_BUNDLE_ID");
    // Without the parent's variable, for example when disabled tests are run by hand, there is
    // nothing to compare with, so the helper skips instead of failing.
    if (expected.isEmpty())
        GTEST_SKIP() << "helper for main_bundle_can_be_chosen_by_the_environment";
    EXPECT_EQ(Bundle::main().bundleIdentifier(), expected);
    EXPECT_EQ(Bundle::main().path(), qEnvironmentVariable("QUILLMARK_MAIN_BUNDLE"));
    EXPECT_EQ(Bundle::main().pathForResource(QStringLiteral("Template"), QStringLiteral("html")),
        qEnvironmentVariable("QUILLMARK_MAIN_BUNDLE") + QStringLiteral("/Template.html"));
}
