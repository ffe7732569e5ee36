#pragma once
// The palette: the shared colours of the windows, views and widgets. The
// colours are named colour resources of the core bundle ("Colors.json": per
// name a light and an optional dark value, six hexadecimal digits RRGGBB or
// eight RRGGBBAA); the code knows their names, except the 18 journal
// colours, whose values are fixed because the light and dark variants
// recognise them by value.
//
// Stored colours are loaded once, on first access of any kind (a first
// assignment loads, then replaces), and then hold what was last assigned.
// Computed colours are read afresh every time. A palette name missing from
// the resources is a packaging fault and stops the process.
//
// A named colour takes its dark value while the application's palette is
// dark and it has one, its light value otherwise; the appearance is looked
// at on every read, so colours asked for after a switch of the desktop's
// scheme are the new ones (views that keep a colour pick it again when their
// palette changes). An assigned stored colour stays as assigned.
//
// Thread-safe.

#include "qmcorefoundation_export.h"
#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

enum class QMColorAppearance { light, dark };

// Dark while a GUI application runs with a dark palette; light otherwise.
QMCOREFOUNDATION_EXPORT QMColorAppearance qm_currentColorAppearance();

// A named colour of the core bundle for the current appearance, or for the
// given one; none for a name it lacks.
QMCOREFOUNDATION_EXPORT std::optional<QColor> qm_colorNamed(const QString& name);
QMCOREFOUNDATION_EXPORT std::optional<QColor> qm_colorNamed(const QString& name, QMColorAppearance appearance);

// Stored colours: getter, setter and the pair of "…Color" messages the
// system also calls them by.
#define QM_STORED_PALETTE_COLOR(property, Property)                                                                    \
    QMCOREFOUNDATION_EXPORT QColor property();                                                                         \
    QMCOREFOUNDATION_EXPORT void set##Property(const QColor& color);                                                   \
    inline QColor property##Color()                                                                                    \
    {                                                                                                                  \
        return property();                                                                                             \
    }                                                                                                                  \
    inline void set##Property##Color(const QColor& color)                                                              \
    {                                                                                                                  \
        set##Property(color);                                                                                          \
    }

// The journal colours.
QM_STORED_PALETTE_COLOR(qmi_quillmarkBlue, Qmi_quillmarkBlue)
QM_STORED_PALETTE_COLOR(qmi_aqua, Qmi_aqua)
QM_STORED_PALETTE_COLOR(qmi_green, Qmi_green)
QM_STORED_PALETTE_COLOR(qmi_honey, Qmi_honey)
QM_STORED_PALETTE_COLOR(qmi_watermelon, Qmi_watermelon)
QM_STORED_PALETTE_COLOR(qmi_salmon, Qmi_salmon)
QM_STORED_PALETTE_COLOR(qmi_blue, Qmi_blue)
QM_STORED_PALETTE_COLOR(qmi_pewter, Qmi_pewter)
QM_STORED_PALETTE_COLOR(qmi_tortilla, Qmi_tortilla)
QM_STORED_PALETTE_COLOR(qmi_fire, Qmi_fire)
QM_STORED_PALETTE_COLOR(qmi_lavender, Qmi_lavender)
QM_STORED_PALETTE_COLOR(qmi_red, Qmi_red)
QM_STORED_PALETTE_COLOR(qmi_charcoal, Qmi_charcoal)
QM_STORED_PALETTE_COLOR(qmi_stone, Qmi_stone)
QM_STORED_PALETTE_COLOR(qmi_lime, Qmi_lime)
QM_STORED_PALETTE_COLOR(qmi_hotPink, Qmi_hotPink)
QM_STORED_PALETTE_COLOR(qmi_magenta, Qmi_magenta)
QM_STORED_PALETTE_COLOR(qmi_iris, Qmi_iris)
// Other interface colours.
QM_STORED_PALETTE_COLOR(qmi_almostWhite, Qmi_almostWhite)
QM_STORED_PALETTE_COLOR(qmi_midnight, Qmi_midnight)
QM_STORED_PALETTE_COLOR(qmi_metal, Qmi_metal)
QM_STORED_PALETTE_COLOR(qmi_pearl, Qmi_pearl)
QM_STORED_PALETTE_COLOR(qmi_silver, Qmi_silver)
QM_STORED_PALETTE_COLOR(qmi_darkGrey, Qmi_darkGrey)
// Editor and text colours.
QM_STORED_PALETTE_COLOR(qm_header6BackgroundMac, Qm_header6BackgroundMac)
QM_STORED_PALETTE_COLOR(qm_header6BackgroundBorderMac, Qm_header6BackgroundBorderMac)
QM_STORED_PALETTE_COLOR(qm_header6BackgroundiOS, Qm_header6BackgroundiOS)
QM_STORED_PALETTE_COLOR(qm_header6BackgroundBorderiOS, Qm_header6BackgroundBorderiOS)
QM_STORED_PALETTE_COLOR(qm_codeBackground, Qm_codeBackground)
QM_STORED_PALETTE_COLOR(qm_codeBorder, Qm_codeBorder)
QM_STORED_PALETTE_COLOR(qm_listItem, Qm_listItem)
QM_STORED_PALETTE_COLOR(qm_quoteBlock, Qm_quoteBlock)
QM_STORED_PALETTE_COLOR(qm_quoteText, Qm_quoteText)
QM_STORED_PALETTE_COLOR(qm_horizontalRuleLine, Qm_horizontalRuleLine)
QM_STORED_PALETTE_COLOR(qm_highlightedText, Qm_highlightedText)
QM_STORED_PALETTE_COLOR(qm_headerSixPreview, Qm_headerSixPreview)
// Greys and text colours.
QM_STORED_PALETTE_COLOR(qm_darkGrey1, Qm_darkGrey1)
QM_STORED_PALETTE_COLOR(qm_darkGrey2, Qm_darkGrey2)
QM_STORED_PALETTE_COLOR(qm_darkGrey3, Qm_darkGrey3)
QM_STORED_PALETTE_COLOR(qm_darkGrey4, Qm_darkGrey4)
QM_STORED_PALETTE_COLOR(qm_grey1, Qm_grey1)
QM_STORED_PALETTE_COLOR(qm_grey2, Qm_grey2)
QM_STORED_PALETTE_COLOR(qm_grey3, Qm_grey3)
QM_STORED_PALETTE_COLOR(qm_grey4, Qm_grey4)
QM_STORED_PALETTE_COLOR(qm_grey5, Qm_grey5)
QM_STORED_PALETTE_COLOR(qm_grey6, Qm_grey6)
QM_STORED_PALETTE_COLOR(qm_grey7, Qm_grey7)
QM_STORED_PALETTE_COLOR(qm_grey8, Qm_grey8)
QM_STORED_PALETTE_COLOR(qm_lightGrey1, Qm_lightGrey1)
QM_STORED_PALETTE_COLOR(qm_lightGrey2, Qm_lightGrey2)
QM_STORED_PALETTE_COLOR(qm_lightGrey3, Qm_lightGrey3)
QM_STORED_PALETTE_COLOR(qm_lightGrey4, Qm_lightGrey4)
QM_STORED_PALETTE_COLOR(qm_lightGrey5, Qm_lightGrey5)
QM_STORED_PALETTE_COLOR(qm_lightGrey6, Qm_lightGrey6)
QM_STORED_PALETTE_COLOR(qm_detailTextColor, Qm_detailTextColor)

#undef QM_STORED_PALETTE_COLOR

// Computed colours, read afresh every time.
QMCOREFOUNDATION_EXPORT QColor qm_headerSixBackground(); // the current qm_header6BackgroundMac
QMCOREFOUNDATION_EXPORT QColor qm_headerSixBorder(); // the current qm_header6BackgroundBorderMac
QMCOREFOUNDATION_EXPORT QColor qm_conflictAlertBackground();
QMCOREFOUNDATION_EXPORT QColor qm_conflictAlertConfirm();
QMCOREFOUNDATION_EXPORT QColor qm_conflictAlertCancel();
QMCOREFOUNDATION_EXPORT QColor qm_conflictAlertTextMac();
QMCOREFOUNDATION_EXPORT QColor qm_conflictAlertDetailsiOS();
QMCOREFOUNDATION_EXPORT QColor qm_conflictAlertHeaderiOS();
QMCOREFOUNDATION_EXPORT QColor qm_reviewBackgroundColor();
QMCOREFOUNDATION_EXPORT QColor qm_reviewTextColor();
QMCOREFOUNDATION_EXPORT QColor qm_reviewHighlightColor();
// The current qmi_quillmarkBlue at alpha 0.1 and 0.07.
QMCOREFOUNDATION_EXPORT QColor unseenNotificationLightColor();
QMCOREFOUNDATION_EXPORT QColor unseenNotificationDarkColor();

// Whether the dark appearance may be offered: not in a test process.
QMCOREFOUNDATION_EXPORT bool isSystemDarkModeAvailable();

// The "-dark" and "-light" named colours of a journal colour, found by its
// value (hexString); any other colour, or a variant the bundle lacks: the
// colour itself.
QMCOREFOUNDATION_EXPORT QColor qmi_darkVariant(const QColor& color);
QMCOREFOUNDATION_EXPORT QColor qmi_lightVariant(const QColor& color);
// The journal colours by value text ("44C0FF" → "quillmarkBlue").
QMCOREFOUNDATION_EXPORT const QHash<QString, QString>& journalColorNamesByHex();

// A colour of a hexadecimal text read as a scanner reads it: leading white
// space skipped, an optional "0x", digits up to the first other character;
// then by the text's length in characters: 3 (RGB × 17), 6 (RRGGBB), 8
// (AARRGGBB), anything else the fallback (red 1, green 1, blue 0, alpha 1,
// all out of 255). Never fails.
QMCOREFOUNDATION_EXPORT QColor qm_colorFromHex(const QString& text);
