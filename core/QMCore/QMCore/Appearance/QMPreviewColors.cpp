#include "QMCore/Appearance/QMPreviewColors.h"

#include "QMCore/Appearance/QMColor.h"
#include "QMCore/Appearance/QMPaletteColors.h"

const QColor& qmi_quillmarkBlue()
{
    return qmi_quillmarkBlueColor();
}

const QColor& qm_headerSixPreview()
{
    // A muted slate: level-6 headers read as a caption above the text.
    static const QColor color = RGBHex(0x7A8594);
    return color;
}
