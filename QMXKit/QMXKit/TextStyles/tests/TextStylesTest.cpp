// The set-up installs Lato, Open Sans, Roboto and Anonymous Pro; the other
// styles' fonts are not free and are not installed.

#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/TextStyles/TextStyles.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Appearance/QMFontLoader.h"

#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Restores the text style preference when a test is done with it.
struct TextStylePreference {
    // Read when the object is created, so a test must declare it before it changes the preference.
    QString saved = QMXPrefs::sharedPrefs().textStyle();
    // The destructor also runs when a failed assertion leaves the test early.
    ~TextStylePreference() { QMXPrefs::sharedPrefs().setTextStyle(saved); }
};

} // namespace

TEST(TextStyles, styles_whose_font_is_not_installed_drop_out_but_stay_allowed)
{
    EXPECT_EQ(TextStyles::canonicalStyleFontMap().size(), 19);
    EXPECT_EQ(TextStyles::allowedStyles().size(), 19);
    const QStringList supported = TextStyles::styleNames();
    for (const char* style : { "Lato", "Lato Light", "Open Sans", "Roboto", "Anonymous Pro", "San Francisco" })
        EXPECT_TRUE(supported.contains(QString::fromLatin1(style))) << style;
    // These fonts are absent from the set-up, so the styles must be missing from one list and
    // present in the other.
    for (const char* style : { "Avenir", "Georgia", "Helvetica Neue", "Futura", "Whitney", "New York" }) {
        EXPECT_FALSE(supported.contains(QString::fromLatin1(style))) << style;
        EXPECT_TRUE(TextStyles::allowedStyles().contains(QString::fromLatin1(style))) << style;
    }
    // Names are checked against one map and looked up in the other, so their keys must agree.
    EXPECT_EQ(TextStyles::styleToFontNameMap().keys(), TextStyles::styleToStylesheetNameMap().keys());
    // The list holds the table's spelling, not the family "Open Sans" that the lookup finds.
    EXPECT_TRUE(TextStyles::fontNames().contains(QStringLiteral("OpenSans")));
    EXPECT_FALSE(TextStyles::fontNames().contains(QStringLiteral("Avenir")));
}

TEST(TextStyles, fonts_are_found_by_family_full_name_or_family_without_spaces_and_never_substituted)
{
    // The family is only a prefix because a light face may be installed under "Lato" or as a
    // family "Lato Light"; the real name is the same for both.
    const struct {
        const char* name;
        const char* family; // its family begins so; null: cannot be made
        const char* realName;
    } cases[] = {
        { "Lato", "Lato", "Lato" },
        { "Lato Light", "Lato", "Lato Light" },
        { "Lato Regular", "Lato", "Lato" },
        { "OpenSans", "Open Sans", "Open Sans" },
        { "Anonymous Pro", "Anonymous Pro", "Anonymous Pro" },
        { "Avenir", nullptr, nullptr },
        { "Courier New", nullptr, nullptr },
        { "No Such Font", nullptr, nullptr },
    };
    for (const auto& c : cases) {
        // The size differs from the 12 points used to build the tables, so it shows that the
        // requested size is applied.
        const std::optional<QFont> font = TextStyles::fontNamed(QString::fromLatin1(c.name), 14);
        if (!c.family) {
            EXPECT_FALSE(font.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(font.has_value()) << c.name;
        // QFontInfo reports the resolved face, so a substituted font would be noticed here.
        EXPECT_TRUE(QFontInfo(*font).family().startsWith(QString::fromLatin1(c.family))) << c.name;
        // "Lato Regular" comes back as "Lato", since the regular style is left out of the name.
        EXPECT_EQ(TextStyles::realFontName(*font), QString::fromLatin1(c.realName)) << c.name;
        EXPECT_EQ(font->pointSizeF(), 14) << c.name;
    }
}

TEST(TextStyles, the_chosen_style_and_size_resolve_to_an_installed_font)
{
    // Has to stand before the first setTextStyle, or it would save a value set by this test.
    TextStylePreference restore;
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const QString laTo = QStringLiteral("Lato");

    prefs.setTextStyle(QStringLiteral("Roboto"));
    EXPECT_EQ(TextStyles::userSelectedStyle(), QStringLiteral("Roboto"));
    EXPECT_EQ(QFontInfo(*TextStyles::userSelectedFont()).family(), QStringLiteral("Roboto"));
    EXPECT_EQ(TextStyles::userSelectedFont()->pointSizeF(), prefs.fontSize());

    // Allowed but not installed: kept as chosen, drawn in the default style's font.
    prefs.setTextStyle(QStringLiteral("Georgia"));
    EXPECT_EQ(TextStyles::userSelectedStyle(), QStringLiteral("Georgia"));
    // Georgia is not among styleNames(), so fontNameForStyle answers "Lato" and fontNamed resolves
    // that.
    EXPECT_EQ(QFontInfo(*TextStyles::fontForStyle(QStringLiteral("Georgia"), 12)).family(), laTo);
    EXPECT_EQ(TextStyles::styleSheetForStyle(QStringLiteral("Georgia")), QStringLiteral("Quillmark-Lato"));

    // Not a style at all: the default.
    prefs.setTextStyle(QStringLiteral("Comic"));
    // Unlike Georgia, "Comic" is not an allowed style, so the name itself is replaced and not just
    // its font.
    EXPECT_EQ(TextStyles::userSelectedStyle(), laTo);
    EXPECT_EQ(TextStyles::defaultStyle(), laTo);
    EXPECT_EQ(TextStyles::fontNameForStyle(std::nullopt), laTo);
    EXPECT_EQ(TextStyles::styleSheetForStyle(QStringLiteral("Roboto")), QStringLiteral("Quillmark-Roboto"));
}

TEST(TextStyles, fonts_map_back_to_their_style)
{
    EXPECT_EQ(TextStyles::styleForFont(systemFontOfSize(12)), QStringLiteral("San Francisco"));
    EXPECT_EQ(TextStyles::styleForFont(*TextStyles::fontNamed(QStringLiteral("Lato Light"), 12)),
        QStringLiteral("Lato Light"));
    // The table was built at 12 points; 30 must find the same style because the real name has no
    // size in it.
    EXPECT_EQ(TextStyles::styleForFont(*TextStyles::fontNamed(QStringLiteral("Lato"), 30)), QStringLiteral("Lato"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // If the system font were this very face, it would map to "San Francisco" and the next check
    // would fail for the wrong reason.
    ASSERT_NE(TextStyles::realFontName(mono), TextStyles::realFontName(systemFontOfSize(12)));
    EXPECT_FALSE(TextStyles::styleForFont(mono).has_value());
}

TEST(TextStyles, sorted_names_and_the_title_font)
{
    const QStringList sorted = TextStyles::styleNamesSorted();
    // Six styles are sure to be supported: the five with installed fonts and the system one. The
    // assertion also keeps the loop below from passing on an empty list.
    ASSERT_GE(sorted.size(), 6);
    // Neighbours are compared from the second element on; demanding strictly less than zero also
    // rules out duplicates.
    for (int i = 1; i < sorted.size(); ++i)
        EXPECT_LT(sorted[i - 1].compare(sorted[i], Qt::CaseInsensitive), 0) << sorted[i - 1].toStdString();
    const QFont title = TextStyles::defaultFontForTitles();
    EXPECT_EQ(QFontInfo(title).family(), QStringLiteral("Lato"));
    // Ten points shows that the Lato branch was taken, as the fallback has 9.
    EXPECT_EQ(title.pointSizeF(), 10);
}

TEST(TextStyles, only_the_system_style_survives_without_a_font_check)
{
    // The values are no font names and play no part: removeUnsupportedStyles goes by the key.
    // Futura drops out because its font is missing, "Unknown" because it has no canonical font at
    // all.
    QMap<QString, QString> styles { { QStringLiteral("San Francisco"), QStringLiteral("x") },
        { QStringLiteral("Futura"), QStringLiteral("y") }, { QStringLiteral("Roboto"), QStringLiteral("z") },
        { QStringLiteral("Unknown"), QStringLiteral("w") } };
    TextStyles::removeUnsupportedStyles(styles);
    // QMap returns its keys in ascending order, hence Roboto first.
    EXPECT_EQ(styles.keys(), (QStringList { QStringLiteral("Roboto"), QStringLiteral("San Francisco") }));
}

// A registered font stays in the process's font database, which every later
// test of the process draws text with: its file has to outlive the test
// (the test home goes with the process), or those tests get a font whose
// file is gone and metrics that are not DejaVu Sans's.
class FontFolder {
public:
    explicit FontFolder(const QString& label)
        : m_path(testsupport::makeScratchDirectory(label))
    {
    }
    bool isValid() const { return QDir(m_path).exists(); }
    QString path() const { return m_path; }

private:
    // Only the path is held and no destructor removes the folder, which is what lets the
    // registered file outlive the test.
    QString m_path;
};

TEST(QMFontLoader, a_folder_of_font_files_is_registered_once)
{
    const FontFolder dir(QStringLiteral("fonts-once"));
    ASSERT_TRUE(dir.isValid());
    const QString source = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // The copy fails when the system has no DejaVu Sans at this path, and the test stops there.
    ASSERT_TRUE(QFile::copy(source, QDir(dir.path()).filePath(QStringLiteral("Bundled.ttf"))));
    QFile text(QDir(dir.path()).filePath(QStringLiteral("README.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a font");
    // Closing writes the buffered text to disk before the folder is read.
    text.close();
    // One file counts, since the text file is passed over. The second call finds it already
    // registered and returns 0, as does a folder that does not exist.
    EXPECT_EQ(QMFontLoader::registerFontsInFolder(dir.path()), 1);
    EXPECT_EQ(QMFontLoader::registerFontsInFolder(dir.path()), 0);
    EXPECT_EQ(QMFontLoader::registerFontsInFolder(dir.path() + QStringLiteral("/missing")), 0);
    EXPECT_TRUE(QMFontLoader::registeredFontFiles().contains(QDir(dir.path()).filePath(QStringLiteral("Bundled.ttf"))));
}

TEST(QMFontLoader, truetype_files_come_before_opentype_ones_and_refused_files_are_logged)
{
    const FontFolder dir(QStringLiteral("fonts-order"));
    ASSERT_TRUE(dir.isValid());
    const QString source = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // An OpenType name sorts first, yet TrueType files are registered first.
    ASSERT_TRUE(QFile::copy(source, QDir(dir.path()).filePath(QStringLiteral("A.otf"))));
    ASSERT_TRUE(QFile::copy(source, QDir(dir.path()).filePath(QStringLiteral("B.ttf"))));
    // The name passes for a font but the contents do not, so this file is tried and refused, and
    // it must show up in the log.
    QFile broken(QDir(dir.path()).filePath(QStringLiteral("C.ttf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();
    // A font in a subfolder must not be picked up; if it were, the count below would be 3.
    QDir(dir.path()).mkdir(QStringLiteral("Fonts"));
    ASSERT_TRUE(QFile::copy(source, QDir(dir.path()).filePath(QStringLiteral("Fonts/Nested.ttf"))));

    // The list belongs to the process and may hold fonts from earlier tests. New files are
    // appended, so the part after the old size is what this call added.
    const QStringList before = QMFontLoader::registeredFontFiles();
    // The capture must be open before the call that logs and be read before the next one starts.
    testing::internal::CaptureStderr();
    EXPECT_EQ(QMFontLoader::registerFontsInFolder(dir.path()), 2);
    const std::string logged = testing::internal::GetCapturedStderr();
    const QStringList added = QMFontLoader::registeredFontFiles().mid(before.size());
    EXPECT_EQ(added,
        (QStringList {
            QDir(dir.path()).filePath(QStringLiteral("B.ttf")), QDir(dir.path()).filePath(QStringLiteral("A.otf")) }));
    EXPECT_NE(logged.find("Error loading font(s), errors: ("), std::string::npos) << logged;
    EXPECT_NE(logged.find("C.ttf"), std::string::npos) << logged;

    // A folder without font files registers and logs nothing.
    QTemporaryDir empty;
    testing::internal::CaptureStderr();
    // No font is registered from this folder, so it may vanish with the test, unlike a FontFolder.
    EXPECT_EQ(QMFontLoader::registerFontsInFolder(empty.path()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string());
    // Still the two accepted files: neither the refused, the nested nor the empty-folder case
    // added one.
    EXPECT_EQ(QMFontLoader::registeredFontFiles().size(), before.size() + 2);
}
