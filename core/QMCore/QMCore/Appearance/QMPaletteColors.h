#pragma once
// The named colours of the core's palette. Each is looked up once per
// process by its asset name ("quillmarkBlue", "aqua", …) and then shared.
// All are opaque sRGB colours.

#include <QColor>
#include <QString>

#include <optional>

const QColor& qmi_quillmarkBlueColor();
const QColor& qmi_aquaColor();
const QColor& qmi_greenColor();
const QColor& qmi_honeyColor();
const QColor& qmi_watermelonColor();
const QColor& qmi_salmonColor();
const QColor& qmi_blueColor();
const QColor& qmi_pewterColor();
const QColor& qmi_tortillaColor();
const QColor& qmi_fireColor();
const QColor& qmi_lavenderColor();
const QColor& qmi_redColor();
const QColor& qmi_charcoalColor();
const QColor& qmi_stoneColor();
const QColor& qmi_limeColor();
const QColor& qmi_hotPinkColor();
const QColor& qmi_magentaColor();
const QColor& qmi_irisColor();

// The palette colour "charcoal"; replaceable (for the whole process) through
// qmi_setCharcoal. Thread-safe.
QColor qmi_charcoal();
void qmi_setCharcoal(const QColor& color);

// The palette colour of an asset name; nothing for an unknown name.
std::optional<QColor> qmi_paletteColorNamed(const QString& assetName);
