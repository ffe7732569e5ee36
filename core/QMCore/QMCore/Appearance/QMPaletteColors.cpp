/*
 * Keeps one table of asset names and RGB values and serves it in three ways: accessors that cache
 * one shared colour each, a lookup by name, and a charcoal that can be replaced at run time. The
 * replaceable charcoal lives in its own variable under a mutex, so setting it changes neither
 * qmi_charcoalColor() nor the result for the name "charcoal".
 */
#include "QMCore/Appearance/QMPaletteColors.h"

#include "QMCore/Appearance/QMColor.h"

#include <QHash>

#include <mutex>

namespace {

// The colour assets of the core, 0xRRGGBB.
const QHash<QString, uint32_t>& paletteAssets()
{
    // Built on the first call, so a static initialiser in another source file can already read it.
    static const QHash<QString, uint32_t> assets {
        {QStringLiteral("quillmarkBlue"), 0x2D9CDB}, {QStringLiteral("aqua"), 0x3BC7C4},
        {QStringLiteral("green"), 0x4CAF6A},         {QStringLiteral("honey"), 0xF2B134},
        {QStringLiteral("watermelon"), 0xF2546D},    {QStringLiteral("salmon"), 0xF58E74},
        {QStringLiteral("blue"), 0x3F6FD8},          {QStringLiteral("pewter"), 0x8C97A3},
        {QStringLiteral("tortilla"), 0xC49A6C},      {QStringLiteral("fire"), 0xF26B1D},
        {QStringLiteral("lavender"), 0xA58BD9},      {QStringLiteral("red"), 0xD93B3B},
        {QStringLiteral("charcoal"), 0x3C4148},      {QStringLiteral("stone"), 0xB3ADA4},
        {QStringLiteral("lime"), 0x9BCB3B},          {QStringLiteral("hotPink"), 0xF05AA8},
        {QStringLiteral("magenta"), 0xC03BC4},       {QStringLiteral("iris"), 0x6C5CE7},
    };
    return assets;
}

// For names known to be in the table: value() answers 0 for an unknown one, so a misspelt name
// gives RGBHex(0) and no error.
QColor assetColor(const char* name)
{
    return RGBHex(paletteAssets().value(QString::fromLatin1(name)));
}

// Guards g_charcoal, which stays empty until the first read or set.
std::mutex g_charcoalLock;
std::optional<QColor> g_charcoal;

} // namespace

// Each expansion has its own static, so the returned reference stays valid and unchanged
// afterwards.
#define QM_PALETTE_COLOR(function, asset)                                                                              \
    const QColor& function()                                                                                           \
    {                                                                                                                  \
        static const QColor color = assetColor(asset);                                                                 \
        return color;                                                                                                  \
    }

QM_PALETTE_COLOR(qmi_quillmarkBlueColor, "quillmarkBlue")
QM_PALETTE_COLOR(qmi_aquaColor, "aqua")
QM_PALETTE_COLOR(qmi_greenColor, "green")
QM_PALETTE_COLOR(qmi_honeyColor, "honey")
QM_PALETTE_COLOR(qmi_watermelonColor, "watermelon")
QM_PALETTE_COLOR(qmi_salmonColor, "salmon")
QM_PALETTE_COLOR(qmi_blueColor, "blue")
QM_PALETTE_COLOR(qmi_pewterColor, "pewter")
QM_PALETTE_COLOR(qmi_tortillaColor, "tortilla")
QM_PALETTE_COLOR(qmi_fireColor, "fire")
QM_PALETTE_COLOR(qmi_lavenderColor, "lavender")
QM_PALETTE_COLOR(qmi_redColor, "red")
QM_PALETTE_COLOR(qmi_charcoalColor, "charcoal")
QM_PALETTE_COLOR(qmi_stoneColor, "stone")
QM_PALETTE_COLOR(qmi_limeColor, "lime")
QM_PALETTE_COLOR(qmi_hotPinkColor, "hotPink")
QM_PALETTE_COLOR(qmi_magentaColor, "magenta")
QM_PALETTE_COLOR(qmi_irisColor, "iris")

#undef QM_PALETTE_COLOR

QColor qmi_charcoal()
{
    const std::lock_guard lock(g_charcoalLock);
    // A colour set before the first read is kept; the asset only fills an empty slot.
    if (!g_charcoal)
        g_charcoal = assetColor("charcoal");
    // Returned by value: a reference could be read after the lock is released, while a setter
    // writes.
    return *g_charcoal;
}

void qmi_setCharcoal(const QColor& color)
{
    const std::lock_guard lock(g_charcoalLock);
    g_charcoal = color;
}

std::optional<QColor> qmi_paletteColorNamed(const QString& assetName)
{
    // Searching with constFind tells a missing name from a stored value of 0.
    const auto it = paletteAssets().constFind(assetName);
    if (it == paletteAssets().constEnd())
        return std::nullopt;
    return RGBHex(*it);
}
