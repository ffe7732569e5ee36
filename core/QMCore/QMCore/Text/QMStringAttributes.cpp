#include "QMCore/Text/QMStringAttributes.h"

#include "platform/text/TextValues.h"

platform::AttributedString attributedStringWithFont(const QString& text, const QFont& font, const QColor& color)
{
    return platform::AttributedString(text,
        platform::TextAttributes {
            { platform::AttributeName::font, QVariant::fromValue(font) },
            { platform::AttributeName::foregroundColor, QVariant::fromValue(color) },
        });
}
