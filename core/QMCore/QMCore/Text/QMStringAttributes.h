#pragma once
// A plain string dressed in one font and one colour over its whole length:
// labels and titles drawn as attributed text without a text storage.

#include "platform/text/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QString>

// An attributed copy of `text` whose whole range carries exactly the font
// and foreground-colour attributes, nothing else.
platform::AttributedString attributedStringWithFont(const QString& text, const QFont& font, const QColor& color);
