// The entry text styles: registered fonts, each style's body font and HTML style sheet, installed
// ones only.
#include "QMXKit/TextStyles/TextStyles.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Appearance/QMFontLoader.h"

#include "platform/foundation/Process/Bundle.h"

#include <QCollator>
#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <mutex>

namespace {

// Plain character pointers allow a constexpr table; the QStrings are made when the maps are built
// from it.
struct CanonicalTextStyle {
    const char* style;
    const char* font;
    const char* styleSheet;
};

// The first column becomes the key of each map and must be unique, or a later row would replace an
// earlier one. The second column need not be an exact family name: fontNamed also finds "OpenSans"
// and "Lato Light".
constexpr CanonicalTextStyle canonicalTextStyles[] = {
    { "Anonymous Pro", "Anonymous Pro", "Quillmark-Anonymous" },
    { "Avenir", "Avenir", "Quillmark-Avenir" },
    { "Calluna Sans", "Calluna Sans Light", "Quillmark-CallunaSans" },
    { "Courier New", "Courier New", "Quillmark-Courier" },
    { "Futura", "Futura", "Quillmark-Futura" },
    { "Georgia", "Georgia", "Quillmark-Georgia" },
    { "Helvetica Neue", "Helvetica Neue", "Quillmark-Helvetica" },
    { "Ideal Sans", "Ideal Sans SSm", "Quillmark-Ideal-Sans" },
    { "Lato", "Lato", "Quillmark-Lato" },
    { "Lato Light", "Lato Light", "Quillmark-Lato-Light" },
    { "Merriweather", "Merriweather", "Quillmark-Merriweather" },
    { "Myriad Pro", "Myriad Pro", "Quillmark-MyriadPro" },
    { "New York", "New York Small", "Quillmark-New-York" },
    { "Open Sans", "OpenSans", "Quillmark-OpenSans" },
    { "Roboto", "Roboto", "Quillmark-Roboto" },
    { "San Francisco", "-apple-system", "Quillmark-SanFrancisco" },
    { "Sentinel", "Sentinel SSm", "Quillmark-Sentinel" },
    { "Tsukushi B Round Gothic Regular", "Tsukushi B Round Gothic Regular", "Quillmark-Tsukushi" },
    { "Whitney", "Whitney SSm", "Quillmark-Whitney" },
};

// Must match its row in the table. The table's font for it, "-apple-system", is a CSS name and no
// family to look up, so fontForStyle and removeUnsupportedStyles handle this style before they
// reach fontNamed.
const QString systemStyleName = QStringLiteral("San Francisco");

QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// Used both when a font is looked up and when it is named, so "Lato Regular" and "Lato" end up
// with the same real name.
bool isRegularStyleName(const QString& style)
{
    return style.isEmpty() || style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) == 0
        || style.compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0
        || style.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0
        || style.compare(QLatin1String("Roman"), Qt::CaseInsensitive) == 0;
}

// The bundled fonts come first, so the tables see them.
void ensureFontsRegistered()
{
    TextStyles::registerAllCustomFonts();
}

} // namespace

void TextStyles::registerAllCustomFonts()
{
    // A second thread waits in call_once until the first has finished, so no caller goes on to
    // read a half-filled font database.
    static std::once_flag once;
    std::call_once(once, [] {
        QMFontLoader::registerCoreFonts();
        // Without the kit's own bundle only the core fonts are registered; here the main bundle
        // does not stand in.
        if (const platform::Bundle* kit = QM_OWN_BUNDLE(QStringLiteral("QMXKit")))
            QMFontLoader::registerFontsFromBundle(*kit);
    });
}

const QMap<QString, QString>& TextStyles::canonicalStyleFontMap()
{
    static const QMap<QString, QString> map = [] {
        QMap<QString, QString> result;
        for (const CanonicalTextStyle& style : canonicalTextStyles)
            result.insert(QString::fromUtf8(style.style), QString::fromUtf8(style.font));
        return result;
    }();
    return map;
}

const QMap<QString, QString>& TextStyles::canonicalStyleSheetMap()
{
    static const QMap<QString, QString> map = [] {
        QMap<QString, QString> result;
        for (const CanonicalTextStyle& style : canonicalTextStyles)
            result.insert(QString::fromUtf8(style.style), QString::fromUtf8(style.styleSheet));
        return result;
    }();
    return map;
}

const QSet<QString>& TextStyles::allowedStyles()
{
    static const QSet<QString> styles = [] {
        // The list is kept in a variable because both iterators must come from the same list; two
        // calls of keys() would return two separate ones.
        const QList<QString> keys = canonicalStyleFontMap().keys();
        return QSet<QString>(keys.begin(), keys.end());
    }();
    return styles;
}

const QMap<QString, QString>& TextStyles::styleToFontNameMap()
{
    // Nothing called in here may ask for this map again, since re-entering the initialiser of a
    // static local is undefined. That is why removeUnsupportedStyles reads the canonical map and
    // not this one.
    static const QMap<QString, QString> map = [] {
        // Registration has to come before the filter: the result is kept for good, so a style
        // whose font arrived later would stay missing.
        ensureFontsRegistered();
        QMap<QString, QString> result = canonicalStyleFontMap();
        removeUnsupportedStyles(result);
        return result;
    }();
    return map;
}

const QMap<QString, QString>& TextStyles::styleToStylesheetNameMap()
{
    static const QMap<QString, QString> map = [] {
        ensureFontsRegistered();
        QMap<QString, QString> result = canonicalStyleSheetMap();
        removeUnsupportedStyles(result);
        return result;
    }();
    return map;
}

const QMap<QString, QString>& TextStyles::realFontNameToStyleMap()
{
    static const QMap<QString, QString> map = [] {
        QMap<QString, QString> result;
        // Styles are visited in key order. If two of them resolve to the same face, insert
        // replaces the entry and the later style wins.
        for (const QString& style : styleNames()) {
            if (const std::optional<QFont> font = fontForStyle(style, 12))
                result.insert(realFontName(*font), style);
        }
        return result;
    }();
    return map;
}

QStringList TextStyles::fontNames()
{
    // The names follow the order of the style keys, not their own.
    return styleToFontNameMap().values();
}

QStringList TextStyles::styleNames()
{
    return styleToStylesheetNameMap().keys();
}

QStringList TextStyles::styleNamesSorted()
{
    QStringList names = styleNames();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(
        names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

QString TextStyles::defaultStyle()
{
    return QMXDefaultTextStyle;
}

QFont TextStyles::defaultFontForTitles()
{
    if (const std::optional<QFont> font = fontNamed(QStringLiteral("Lato Regular"), 10))
        return *font;
    return *fontForStyle(systemStyleName, 9);
}

QString TextStyles::styleSheetForStyle(const std::optional<QString>& style)
{
    const QMap<QString, QString>& sheets = styleToStylesheetNameMap();
    // The test for a value comes first, because dereferencing an empty optional is undefined.
    const QString name = style && sheets.contains(*style) ? *style : defaultStyle();
    return sheets.value(name);
}

QString TextStyles::fontNameForStyle(const std::optional<QString>& style)
{
    const QMap<QString, QString>& fonts = styleToFontNameMap();
    // The name is checked against the style sheet map but read from the font map. This works
    // because both lose the same styles in removeUnsupportedStyles.
    const QString name = style && styleNames().contains(*style) ? *style : defaultStyle();
    return fonts.value(name);
}

std::optional<QFont> TextStyles::fontForStyle(const std::optional<QString>& style, double size)
{
    ensureFontsRegistered();
    // An empty optional never equals a string, so no style at all goes on to the default style's
    // font below.
    if (style == systemStyleName) {
        if (!haveFontSystem())
            return std::nullopt;
        return systemFontOfSize(size);
    }
    return fontNamed(fontNameForStyle(style), size);
}

std::optional<QString> TextStyles::styleForFont(const QFont& font)
{
    const QMap<QString, QString>& styles = realFontNameToStyleMap();
    // The key holds no size, so a font of 30 points finds the entry that was made at 12.
    const auto found = styles.constFind(realFontName(font));
    if (found == styles.constEnd())
        return std::nullopt;
    return *found;
}

QString TextStyles::userSelectedStyle()
{
    const QString style = QMXPrefs::sharedPrefs().textStyle();
    // Tested against the allowed styles and not the supported ones, so a choice whose font is
    // missing is still returned; fontNameForStyle then replaces it with the default when a font is
    // needed.
    return allowedStyles().contains(style) ? style : defaultStyle();
}

std::optional<QFont> TextStyles::userSelectedFont()
{
    return fontForStyle(userSelectedStyle(), QMXPrefs::sharedPrefs().fontSize());
}

void TextStyles::removeUnsupportedStyles(QMap<QString, QString>& styles)
{
    const QMap<QString, QString>& fonts = canonicalStyleFontMap();
    // The loop header does not advance: erase already returns the next element, and the erased
    // iterator must not be used again.
    for (auto it = styles.begin(); it != styles.end();) {
        // The system font is there on every system this runs on.
        if (it.key() == systemStyleName) {
            ++it;
            continue;
        }
        // The font comes from the canonical map by key, because the values passed in may be style
        // sheet names. An unknown key yields an empty name, which fontNamed refuses, so that entry
        // goes too.
        if (!fontNamed(fonts.value(it.key()), 12))
            it = styles.erase(it);
        else
            ++it;
    }
}

std::optional<QFont> TextStyles::fontNamed(const QString& name, double size)
{
    if (!haveFontSystem() || name.isEmpty() || size <= 0)
        return std::nullopt;
    const auto sized = [size](QFont font) {
        font.setPointSizeF(size);
        return font;
    };
    // An exact family goes first, so where "Lato Light" is installed as a family of its own it is
    // taken before "Lato" with the style "Light".
    if (QFontDatabase::hasFamily(name))
        return sized(QFont(name));
    const QStringList families = QFontDatabase::families();
    // Both sides lose their spaces: "Open Sans" becomes "OpenSans" and matches that name.
    const QString compact = withoutSpaces(name);
    for (const QString& family : families) {
        if (withoutSpaces(family).compare(compact, Qt::CaseInsensitive) == 0)
            return sized(QFont(family));
    }
    // A family followed by one of its styles ("Lato Light", "Lato Regular").
    for (const QString& family : families) {
        // The added space keeps a family from matching the mere beginning of a longer word. For
        // "Lato Light" and the family "Lato", the text from position 5 on, "Light", is the style.
        if (!name.startsWith(family + QLatin1Char(' '), Qt::CaseInsensitive))
            continue;
        const QString style = name.mid(family.size() + 1);
        for (const QString& available : QFontDatabase::styles(family)) {
            if (available.compare(style, Qt::CaseInsensitive) != 0)
                continue;
            QFont font(family);
            // A regular style is left unset; any other is set in the database's spelling, not the
            // caller's.
            if (!isRegularStyleName(available))
                font.setStyleName(available);
            return sized(font);
        }
    }
    return std::nullopt;
}

QString TextStyles::realFontName(const QFont& font)
{
    // QFontInfo describes the face the font resolved to, which may differ from the one requested.
    const QFontInfo info(font);
    const QString family = info.family();
    const QString style = info.styleName();
    // Some faces come as families of their own ("Lato Light", style "Light").
    if (isRegularStyleName(style) || family.endsWith(QLatin1Char(' ') + style, Qt::CaseInsensitive))
        return family;
    // "Lato" with style "Light" gives "Lato Light", the same name as a family already called that,
    // so the reverse map works with either kind of installation.
    return family + QLatin1Char(' ') + style;
}
