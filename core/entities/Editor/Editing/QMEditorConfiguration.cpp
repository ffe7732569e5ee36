// The stylist options editor owners hand over, and the attributed-text check their validators use.
#include "core/entities/Editor/Editing/QMEditorConfiguration.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"

bool containsAutoLinkURL(const platform::AttributedString& text)
{
    bool found = false;
    text.enumerateAttribute(QMTextAttributes::autoLinkURL(), platform::TextRange(0, text.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange, bool& stop) {
            // A flag is a boolean; a number equal to 1 counts as true too.
            const int type = value.typeId();
            const bool isNumber = type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::UInt
                || type == QMetaType::LongLong || type == QMetaType::ULongLong || type == QMetaType::Double;
            if (isNumber && value.toDouble() == 1.0) {
                found = true;
                stop = true;
            }
        });
    return found;
}
