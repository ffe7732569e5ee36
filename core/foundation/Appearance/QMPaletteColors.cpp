// The palette's colours: loading "Colors.json" with light and dark values, the fixed journal
// colours, and aborting on a missing name.
#include "core/foundation/Appearance/QMPaletteColors.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMSystemAppearance.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include <QFile>
#include <QGuiApplication>
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// The length picks the layout: "44C0FF" is an opaque RRGGBB, "44C0FF80" is RRGGBBAA with alpha
// 128/255. Other lengths give nothing, even when they are valid numbers. qm_colorFromHex differs:
// it expects alpha in the first pair.
std::optional<QColor> paletteColorOfText(const QString& text)
{
    bool ok = false;
    const uint64_t value = text.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (text.size() == 8)
        return RGBAHex(value);
    if (text.size() == 6)
        return RGBHex(uint32_t(value));
    return std::nullopt;
}

// A named colour of the bundle: its light value and, where it has one, its
// dark value.
struct PaletteResource {
    QColor light;
    std::optional<QColor> dark;
    QColor forAppearance(QMColorAppearance appearance) const
    {
        // An entry without a dark value shows its light value in both appearances.
        return appearance == QMColorAppearance::dark && dark ? *dark : light;
    }
};

// A missing key, a value that is not a string and an unreadable colour text all give the same
// empty result, so a malformed dark value counts as no dark value.
std::optional<QColor> paletteValue(const nlohmann::json& entry, const char* key)
{
    const auto value = entry.find(key);
    if (value == entry.end() || !value->is_string())
        return std::nullopt;
    return paletteColorOfText(QString::fromStdString(value->get_ref<const std::string&>()));
}

// The bundle's named colours, read once.
const QHash<QString, PaletteResource>& paletteResources()
{
    // The lambda runs once, under the thread-safe initialisation of a local static. A file that
    // cannot be opened or parsed leaves the table empty for the rest of the process: qm_colorNamed
    // then finds nothing, and the required lookups abort.
    static const QHash<QString, PaletteResource> colors = [] {
        QHash<QString, PaletteResource> out;
        QFile file(coreBundle().pathForResource(QStringLiteral("Colors"), QStringLiteral("json")));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        const QMResult<nlohmann::json> all = qm_ParseJSON(file.readAll());
        if (!all || !all->is_object())
            return out;
        for (auto it = all->begin(); it != all->end(); ++it) {
            if (!it->is_object())
                continue;
            // The light value is what admits an entry; one with only a dark value is left out, and
            // its name counts as unknown.
            if (const auto light = paletteValue(*it, "light"))
                out.insert(QString::fromStdString(it.key()), PaletteResource { *light, paletteValue(*it, "dark") });
        }
        return out;
    }();
    return colors;
}

// The pointer leads into the static table, which is not changed once built, so callers may keep
// it; StoredPaletteColor does.
const PaletteResource* paletteResource(const QString& name)
{
    const auto it = paletteResources().constFind(name);
    return it == paletteResources().constEnd() ? nullptr : &*it;
}

// For names the program cannot do without. A missing entry ends the process with the name on
// stderr, so callers get a reference and need no check.
const PaletteResource& requiredPaletteResource(const char* name)
{
    const PaletteResource* resource = paletteResource(QString::fromLatin1(name));
    if (!resource) {
        std::fprintf(stderr, "The core bundle has no colour named \"%s\"\n", name);
        std::abort();
    }
    return *resource;
}

QColor requiredPaletteColor(const char* name)
{
    // Looks up the name and the appearance on each call and keeps nothing, unlike
    // StoredPaletteColor.
    return requiredPaletteResource(name).forAppearance(qm_currentColorAppearance());
}

// A stored colour: its named colour is looked up once, at the first access;
// until a colour is assigned, each read takes the value of the appearance in
// effect, so a switch of the desktop's scheme reaches the next reader.
class StoredPaletteColor {
public:
    // Only the pointer is kept, so the name must live as long as this object; the macro below
    // passes string literals.
    explicit StoredPaletteColor(const char* name)
        : m_name(name)
    {
    }
    QColor get()
    {
        // Covers both the first lookup and the read of m_assigned, which a setter on another
        // thread may be changing. The caller gets a copy.
        const std::lock_guard lock(m_lock);
        load();
        // An assigned colour wins in both appearances.
        return m_assigned ? *m_assigned : m_resource->forAppearance(qm_currentColorAppearance());
    }
    // Ends the tracking of the appearance for this colour; the class has no way to return to the
    // palette's value.
    void set(const QColor& color)
    {
        const std::lock_guard lock(m_lock);
        // Keeps the name check on this path too: assigning to a colour the bundle lacks aborts
        // just as reading it does.
        load();
        m_assigned = color;
    }

private:
    // Must be called with m_lock held. It takes no lock itself, because locking a std::mutex twice
    // on one thread is undefined.
    void load()
    {
        if (!m_resource)
            m_resource = &requiredPaletteResource(m_name);
    }
    const char* m_name;
    std::mutex m_lock;
    // Points into the static table and is not owned; null until the first access.
    const PaletteResource* m_resource = nullptr;
    // Empty means nothing was assigned. An invalid QColor passed to set() still counts as assigned
    // and is returned as it is.
    std::optional<QColor> m_assigned;
};

} // namespace

QMColorAppearance qm_currentColorAppearance()
{
    // Without a GUI application there is no desktop scheme to follow.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QMColorAppearance::light;
    // Read afresh on each call, which is how a changed application palette reaches the colours
    // without any notification.
    return qm_paletteIsDark(QGuiApplication::palette()) ? QMColorAppearance::dark : QMColorAppearance::light;
}

// Finding nothing is an ordinary answer here, in contrast to requiredPaletteResource;
// paletteVariant relies on it for its fallback.
std::optional<QColor> qm_colorNamed(const QString& name, QMColorAppearance appearance)
{
    const PaletteResource* resource = paletteResource(name);
    if (!resource)
        return std::nullopt;
    return resource->forAppearance(appearance);
}

std::optional<QColor> qm_colorNamed(const QString& name)
{
    return qm_colorNamed(name, qm_currentColorAppearance());
}

// Makes a getter, a setter and the storage they share. The storage is a local static, so it is
// built at the first use and does not depend on the initialisation order of other files. The
// second argument is the first with a capital, needed because the preprocessor cannot change case:
// qmi_aqua and Qmi_aqua give qmi_aqua() and setQmi_aqua().
#define QM_STORED_PALETTE_COLOR_DEFINITION(property, Property, resource)                                               \
    static StoredPaletteColor& property##Storage()                                                                     \
    {                                                                                                                  \
        static StoredPaletteColor storage(resource);                                                                   \
        return storage;                                                                                                \
    }                                                                                                                  \
    QColor property()                                                                                                  \
    {                                                                                                                  \
        return property##Storage().get();                                                                              \
    }                                                                                                                  \
    void set##Property(const QColor& color)                                                                            \
    {                                                                                                                  \
        property##Storage().set(color);                                                                                \
    }

// Each string must name an entry of Colors.json with a readable light value. A wrong one compiles
// and aborts only when that colour is first read or assigned. The key can differ from the
// function's name, as "highlightedTextColor" does for qm_highlightedText.
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_quillmarkBlue, Qmi_quillmarkBlue, "quillmarkBlue")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_aqua, Qmi_aqua, "aqua")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_green, Qmi_green, "green")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_honey, Qmi_honey, "honey")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_watermelon, Qmi_watermelon, "watermelon")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_salmon, Qmi_salmon, "salmon")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_blue, Qmi_blue, "blue")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_pewter, Qmi_pewter, "pewter")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_tortilla, Qmi_tortilla, "tortilla")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_fire, Qmi_fire, "fire")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_lavender, Qmi_lavender, "lavender")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_red, Qmi_red, "red")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_charcoal, Qmi_charcoal, "charcoal")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_stone, Qmi_stone, "stone")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_lime, Qmi_lime, "lime")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_hotPink, Qmi_hotPink, "hotPink")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_magenta, Qmi_magenta, "magenta")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_iris, Qmi_iris, "iris")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_almostWhite, Qmi_almostWhite, "almostWhite")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_midnight, Qmi_midnight, "midnight")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_metal, Qmi_metal, "metal")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_pearl, Qmi_pearl, "pearl")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_silver, Qmi_silver, "silver")
QM_STORED_PALETTE_COLOR_DEFINITION(qmi_darkGrey, Qmi_darkGrey, "darkGrey")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_header6BackgroundMac, Qm_header6BackgroundMac, "header6BackgroundMac")
QM_STORED_PALETTE_COLOR_DEFINITION(
    qm_header6BackgroundBorderMac, Qm_header6BackgroundBorderMac, "header6BackgroundBorderMac")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_header6BackgroundiOS, Qm_header6BackgroundiOS, "header6BackgroundiOS")
QM_STORED_PALETTE_COLOR_DEFINITION(
    qm_header6BackgroundBorderiOS, Qm_header6BackgroundBorderiOS, "header6BackgroundBorderiOS")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_codeBackground, Qm_codeBackground, "codeBackground")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_codeBorder, Qm_codeBorder, "codeBorder")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_listItem, Qm_listItem, "listItem")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_quoteBlock, Qm_quoteBlock, "quoteBlock")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_quoteText, Qm_quoteText, "quoteText")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_horizontalRuleLine, Qm_horizontalRuleLine, "horizontalRuleLine")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_highlightedText, Qm_highlightedText, "highlightedTextColor")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_headerSixPreview, Qm_headerSixPreview, "header6Preview")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_darkGrey1, Qm_darkGrey1, "darkGrey1")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_darkGrey2, Qm_darkGrey2, "darkGrey2")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_darkGrey3, Qm_darkGrey3, "darkGrey3")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_darkGrey4, Qm_darkGrey4, "darkGrey4")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_grey1, Qm_grey1, "grey1")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_grey2, Qm_grey2, "grey2")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_grey3, Qm_grey3, "grey3")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_grey4, Qm_grey4, "grey4")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_grey5, Qm_grey5, "grey5")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_grey6, Qm_grey6, "grey6")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_grey7, Qm_grey7, "grey7")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_grey8, Qm_grey8, "grey8")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_lightGrey1, Qm_lightGrey1, "lightGrey1")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_lightGrey2, Qm_lightGrey2, "lightGrey2")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_lightGrey3, Qm_lightGrey3, "lightGrey3")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_lightGrey4, Qm_lightGrey4, "lightGrey4")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_lightGrey5, Qm_lightGrey5, "lightGrey5")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_lightGrey6, Qm_lightGrey6, "lightGrey6")
QM_STORED_PALETTE_COLOR_DEFINITION(qm_detailTextColor, Qm_detailTextColor, "detailText")

#undef QM_STORED_PALETTE_COLOR_DEFINITION

QColor qm_headerSixBackground()
{
    // Goes through the stored colour, so a value assigned with setQm_header6BackgroundMac shows
    // here as well.
    return qm_header6BackgroundMac();
}
QColor qm_headerSixBorder()
{
    return qm_header6BackgroundBorderMac();
}
// This colour and those after it up to qm_reviewHighlightColor have no storage and no setter: each
// call takes the bundle's value for the current appearance, and aborts if the name is missing.
QColor qm_conflictAlertBackground()
{
    return requiredPaletteColor("conflictAlertBackground");
}
QColor qm_conflictAlertConfirm()
{
    return requiredPaletteColor("conflictAlertConfirmButton");
}
QColor qm_conflictAlertCancel()
{
    return requiredPaletteColor("conflictAlertCancel");
}
QColor qm_conflictAlertTextMac()
{
    return requiredPaletteColor("conflictAlertTextMac");
}
QColor qm_conflictAlertDetailsiOS()
{
    return requiredPaletteColor("conflictAlertDetailsiOS");
}
QColor qm_conflictAlertHeaderiOS()
{
    return requiredPaletteColor("conflictAlertHeaderiOS");
}
QColor qm_reviewBackgroundColor()
{
    return requiredPaletteColor("reviewBackgroundColor");
}
QColor qm_reviewTextColor()
{
    return requiredPaletteColor("reviewTextColor");
}
QColor qm_reviewHighlightColor()
{
    return requiredPaletteColor("reviewHighlightColor");
}

QColor unseenNotificationLightColor()
{
    // A copy, so the alpha set next does not touch the stored colour. An assigned blue is followed
    // here too.
    QColor color = qmi_quillmarkBlue();
    color.setAlphaF(0.1f);
    return color;
}

QColor unseenNotificationDarkColor()
{
    // The base is the same as in the light version, taken for the appearance in effect; only the
    // alpha differs, 0.07 against 0.1.
    QColor color = qmi_quillmarkBlue();
    color.setAlphaF(0.07f);
    return color;
}

bool isSystemDarkModeAvailable()
{
    // The desktop is not asked: the answer depends only on whether this is a testing process.
    return !isTestingProcess();
}

// Keys must be six upper-case digits without "#", exactly as hexString writes them, because
// paletteVariant looks them up with its result. The values are base names to which a suffix is
// added.
const QHash<QString, QString>& journalColorNamesByHex()
{
    static const QHash<QString, QString> names {
        { QStringLiteral("44C0FF"), QStringLiteral("quillmarkBlue") },
        { QStringLiteral("16D6D9"), QStringLiteral("aqua") },
        { QStringLiteral("2DCC71"), QStringLiteral("green") },
        { QStringLiteral("FFC107"), QStringLiteral("honey") },
        { QStringLiteral("FF7EB0"), QStringLiteral("watermelon") },
        { QStringLiteral("FF6E6B"), QStringLiteral("salmon") },
        { QStringLiteral("3398DB"), QStringLiteral("blue") },
        { QStringLiteral("95A5A6"), QStringLiteral("pewter") },
        { QStringLiteral("C9A286"), QStringLiteral("tortilla") },
        { QStringLiteral("FF983B"), QStringLiteral("fire") },
        { QStringLiteral("C27BD2"), QStringLiteral("lavender") },
        { QStringLiteral("E74C3C"), QStringLiteral("red") },
        { QStringLiteral("333B40"), QStringLiteral("charcoal") },
        { QStringLiteral("607D8B"), QStringLiteral("stone") },
        { QStringLiteral("CCDB18"), QStringLiteral("lime") },
        { QStringLiteral("E91E63"), QStringLiteral("hotPink") },
        { QStringLiteral("CF2F89"), QStringLiteral("magenta") },
        { QStringLiteral("6A6DCD"), QStringLiteral("iris") },
    };
    return names;
}

namespace {

// 0x44C0FF becomes "44C0FF", then "quillmarkBlue", then with "-dark" the palette entry
// "quillmarkBlue-dark". The match is exact, so 0x44C0FE comes back unchanged, as does a colour
// whose variant the palette lacks.
QColor paletteVariant(const QColor& color, const char* suffix)
{
    // hexString leaves out alpha, so a translucent colour matches as well; a variant that is found
    // brings its own alpha.
    const auto name = journalColorNamesByHex().constFind(hexString(color));
    if (name == journalColorNamesByHex().constEnd())
        return color;
    // This overload also applies the current appearance, so a variant entry with its own dark
    // value can differ between schemes.
    return qm_colorNamed(*name + QLatin1String(suffix)).value_or(color);
}

} // namespace

QColor qmi_darkVariant(const QColor& color)
{
    return paletteVariant(color, "-dark");
}

QColor qmi_lightVariant(const QColor& color)
{
    return paletteVariant(color, "-light");
}

// Gives a colour for every text, with no failure result, unlike colorWithHexColor. The number is
// scanned first, then the length of the whole text, white space and prefix included, decides how
// its bits are read.
QColor qm_colorFromHex(const QString& text)
{
    // The scanner: white space, an optional 0x, then hexadecimal digits.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // The bounds test comes first because two characters are read.
    if (i + 1 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X'))
        i += 2;
    uint64_t n = 0;
    for (; i < text.size(); ++i) {
        const int digit = QChar(text.at(i)).isDigit() || (text.at(i).toLower() >= u'a' && text.at(i).toLower() <= u'f')
            ? QString(text.at(i)).toInt(nullptr, 16)
            : -1;
        // Scanning stops here but keeps the digits so far: "44ZZZZ" gives n = 0x44, and its length
        // of six then makes that blue 68 with red and green 0.
        if (digit < 0)
            break;
        // Only a text of more than sixteen digits can overflow n, and such a length reaches the
        // default case, where n is not used.
        n = n * 16 + uint64_t(digit);
    }
    // These values stand for any length other than 3, 6 or 8: nearly black and almost transparent,
    // at 1/255.
    uint64_t a = 1, r = 1, g = 1, b = 0;
    switch (text.size()) {
    case 3:
        // Multiplying by 17 doubles a hex digit, 0xF to 0xFF. "4CF" gives red 68, green 204 and
        // blue 255. Red needs no mask, as three digits end at 0xFFF.
        a = 255, r = (n >> 8) * 17, g = ((n >> 4) & 0xF) * 17, b = (n & 0xF) * 17;
        break;
    case 6:
        a = 255, r = n >> 16, g = (n >> 8) & 0xFF, b = n & 0xFF;
        break;
    case 8:
        // Alpha comes first: "8044C0FF" is 0x44C0FF with alpha 128.
        a = n >> 24, r = (n >> 16) & 0xFF, g = (n >> 8) & 0xFF, b = n & 0xFF;
        break;
    default:
        break;
    }
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(a / 255.0));
}
