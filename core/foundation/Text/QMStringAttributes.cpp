// A plain string dressed in one font and one colour over its whole length:
// labels and titles drawn as attributed text without a text storage.

#include "core/foundation/Text/QMStringTransforms.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>

platform::AttributedString attributedStringWithFont(const QString& text, const QFont& font, const QColor& color)
{
    return platform::AttributedString(text,
        platform::TextAttributes {
            { platform::AttributeName::font, QVariant::fromValue(font) },
            { platform::AttributeName::foregroundColor, QVariant::fromValue(color) },
        });
}
