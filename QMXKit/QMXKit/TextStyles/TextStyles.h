#pragma once
// The text styles the user chooses for entries: each names the font of body
// text in the editor and the style sheet of the style's HTML rendering.
// Styles whose font is not installed drop out of the supported tables (the
// font system does not substitute here: a font "can be made" only when its
// family, its full name or its family without spaces is installed), while
// they stay allowed as a preference value. "San Francisco" stands for the
// system font and is always supported.
//
// Every table is built once per process, after the bundled fonts are
// registered, and never changes afterwards. Looking fonts up needs a GUI
// application.
//
// Thread: any (the tables are built under a lock, then only read).

#include "qmxkit_export.h"
#include <QFont>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QMXKIT_EXPORT TextStyles {
public:
    TextStyles() = delete;

    // Registers the core's fonts and the kit's, once per process.
    static void registerAllCustomFonts();

    // Style name → font name and → style-sheet name, all 19 styles.
    static const QMap<QString, QString>& canonicalStyleFontMap();
    static const QMap<QString, QString>& canonicalStyleSheetMap();
    // Every canonical style name, supported or not.
    static const QSet<QString>& allowedStyles();
    // The canonical maps without the styles whose font cannot be made.
    static const QMap<QString, QString>& styleToFontNameMap();
    static const QMap<QString, QString>& styleToStylesheetNameMap();
    // The real name (realFontName) of each supported style's font at 12
    // points → the style name.
    static const QMap<QString, QString>& realFontNameToStyleMap();

    static QStringList fontNames();
    // In no defined order.
    static QStringList styleNames();
    // Sorted by a localised, case-insensitive comparison.
    static QStringList styleNamesSorted();
    static QString defaultStyle();
    // "Lato Regular" at 10 points, else the system font at 9.
    static QFont defaultFontForTitles();

    // A style not among styleNames() (or none) counts as the default style.
    static QString styleSheetForStyle(const std::optional<QString>& style);
    static QString fontNameForStyle(const std::optional<QString>& style);
    // The system font for "San Francisco", else the style's font; none
    // when it cannot be made.
    static std::optional<QFont> fontForStyle(const std::optional<QString>& style, double size);
    // The supported style whose font is `font`; none when no style's is.
    static std::optional<QString> styleForFont(const QFont& font);

    // The preference `textStyle` when it is an allowed style, else the default.
    static QString userSelectedStyle();
    // fontForStyle(userSelectedStyle(), the preference `fontSize`).
    static std::optional<QFont> userSelectedFont();

    // Removes from `styles` (keyed by style name) every style whose
    // canonical font cannot be made at 12 points; "San Francisco" stays.
    static void removeUnsupportedStyles(QMap<QString, QString>& styles);

    // The font named `name` (a family, a family and style such as "Lato
    // Light", or a family written without spaces such as "OpenSans") at
    // `size`; none when it is not installed.
    static std::optional<QFont> fontNamed(const QString& name, double size);
    // The name of the face a font resolves to: its family, followed by its
    // style unless that is the regular one.
    static QString realFontName(const QFont& font);
};
