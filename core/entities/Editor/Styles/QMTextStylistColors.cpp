// The editor's named text colours for body text, completed tasks, headers, list markers and quotes,
// light and dark.
#include "core/entities/Editor/Styles/QMTextStylistColors.h"

#include "core/foundation/Appearance/QMColor.h"

#include <QHash>

namespace {

struct Asset {
    uint32_t light;
    uint32_t dark;
};

// 0xRRGGBB for the light and the dark appearance.
const QHash<QString, Asset>& editorColorAssets()
{
    static const QHash<QString, Asset> assets {
        { QStringLiteral("body"), { 0x222222, 0xE6E6E6 } },
        { QStringLiteral("completedTask"), { 0x9A9A9A, 0x7A7A7A } },
        { QStringLiteral("header1"), { 0x111111, 0xF2F2F2 } },
        { QStringLiteral("header2"), { 0x1C1C1C, 0xEDEDED } },
        { QStringLiteral("header3"), { 0x2D9CDB, 0x5DB7EA } },
        { QStringLiteral("header4"), { 0x3A3A3A, 0xD6D6D6 } },
        { QStringLiteral("header5"), { 0x4A4A4A, 0xCCCCCC } },
        { QStringLiteral("header6"), { 0x6B6B6B, 0xB0B0B0 } },
        { QStringLiteral("listItem"), { 0x6E7176, 0xB0B3B8 } },
        { QStringLiteral("quoteText"), { 0x5E6670, 0xA9B1BA } },
    };
    return assets;
}

} // namespace

std::optional<QColor> QMEditorNamedColor(const QString& name, bool darkMode)
{
    const auto it = editorColorAssets().constFind(name);
    if (it == editorColorAssets().constEnd())
        return std::nullopt;
    return RGBHex(darkMode ? it->dark : it->light);
}

QColor qm_quoteTextColor(bool darkMode)
{
    return *QMEditorNamedColor(QStringLiteral("quoteText"), darkMode);
}
