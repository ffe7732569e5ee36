#pragma once
// Options that the owner of an editor or renderer hands to the text
// stylist, and the attributed-text check owners use in their validators.

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

#include <functional>

class QMEditorConfiguration {
public:
    // (the whole text being styled, the range of the run) → true when the
    // run, whose line style has the automatic header level, is styled as a
    // level-1 header.
    using AutomaticHeaderValidator
        = std::function<bool(const platform::AttributedString& text, platform::TextRange range)>;

    // No validator.
    QMEditorConfiguration() = default;

    // Empty when unset.
    const AutomaticHeaderValidator& automaticHeaderValidator() const { return m_automaticHeaderValidator; }
    void setAutomaticHeaderValidator(AutomaticHeaderValidator validator)
    {
        m_automaticHeaderValidator = std::move(validator);
    }

private:
    AutomaticHeaderValidator m_automaticHeaderValidator;
};

// True when at least one run of QMTextAttributes::autoLinkURL over the whole
// text carries the boolean true (a number equal to 1); false for an empty text.
QMCOREENTITIES_EXPORT bool containsAutoLinkURL(const platform::AttributedString& text);
