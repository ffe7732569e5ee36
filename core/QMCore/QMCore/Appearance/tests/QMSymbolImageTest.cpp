/*
 * Installs a throwaway icon theme holding a single icon, so the lookup can be tested without
 * depending on the themes of the machine. The theme settings are global to the process and are
 * restored when the helper goes out of scope.
 */
#include "QMCore/Appearance/QMSymbolImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A one-icon theme in a temporary folder, made the current theme while it lives.
class SymbolPrivateTheme {
public:
    // The old settings are copied in the initialiser list, before the body replaces them.
    SymbolPrivateTheme() : m_searchPaths(QIcon::themeSearchPaths()), m_themeName(QIcon::themeName())
    {
        const QDir root(m_dir.path());
        // QFile creates no folders, so the path must exist before the index is opened.
        root.mkpath(QStringLiteral("qmtest/16x16/actions"));
        QFile index(root.filePath(QStringLiteral("qmtest/index.theme")));
        index.open(QIODevice::WriteOnly);
        index.write("[Icon Theme]\nName=qmtest\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
        // Closing flushes the index to disk before the theme is selected.
        index.close();
        QImage pixel(16, 16, QImage::Format_ARGB32);
        pixel.fill(Qt::red);
        pixel.save(root.filePath(QStringLiteral("qmtest/16x16/actions/qm-test-symbol.png")));
        QIcon::setThemeSearchPaths({ m_dir.path() });
        QIcon::setThemeName(QStringLiteral("qmtest"));
    }
    ~SymbolPrivateTheme()
    {
        // The destructor body runs before m_dir is destroyed, so the settings no longer point at
        // the folder when it is deleted.
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setThemeName(m_themeName);
    }

private:
    QTemporaryDir m_dir;
    QStringList m_searchPaths;
    QString m_themeName;
};

TEST(QMSymbolImage, aThemeIconByNameOrNone)
{
    SymbolPrivateTheme theme;
    const auto symbol = qm_systemSymbolImage(QStringLiteral("qm-test-symbol"), QStringLiteral("Code block"));
    ASSERT_TRUE(symbol.has_value());
    EXPECT_FALSE(symbol->icon.isNull());
    EXPECT_EQ(symbol->accessibilityDescription, QStringLiteral("Code block"));
    // Leaving the description out gives none, not an empty text.
    EXPECT_FALSE(qm_systemSymbolImage(QStringLiteral("qm-test-symbol"))->accessibilityDescription.has_value());

    EXPECT_FALSE(qm_systemSymbolImage(QStringLiteral("qm-no-such-symbol")).has_value());
    EXPECT_FALSE(qm_systemSymbolImage(QString()).has_value());
}

} // namespace
