#pragma once
// Small helpers the windows share: word counts, digests, the real home
// folder, date-component keys, a window's toolbar height, the screen for
// full screen and whether one URL lies under another.

#include "qmxkit_export.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextRange.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>

#include <optional>

class QScreen;
class QWidget;

// The words of the text by the current locale's word boundaries (ICU);
// punctuation and white space never count.
QMXKIT_TESTING_EXPORT unsigned long QMXWordCount(const QString& text);
// The SHA-1 digest of the UTF-8 bytes, 40 lower-case hexadecimal digits; the
// empty text (and a logged warning) for 2^31 bytes or more.
QMXKIT_TESTING_EXPORT QString QMXSHA1Hash(const QString& text);
// The text with the font and the foreground colour.
QMXKIT_TESTING_EXPORT platform::AttributedString QMXAttributedStringWithFont(
    const QString& text, const QFont& font, const QColor& color);
// (0, length).
QMXKIT_TESTING_EXPORT platform::TextRange QMXFullRange(const QString& text);

// The user's home folder from the user database (never a sandbox's).
QMXKIT_TESTING_EXPORT QString QMXUserHomeDirectory();
// A leading "~" replaced by QMXUserHomeDirectory(); other texts unchanged.
QMXKIT_TESTING_EXPORT QString QMXExpandingTildeToActualUserHomeDirectory(const QString& path);

// The date-component key of one calendar unit bit (era 2 … week of year
// 8192); none for any other value.
QMXKIT_TESTING_EXPORT std::optional<QString> QMXKeyForCalendarUnit(unsigned long unit);

// The window's frame height less its content's height.
QMXKIT_TESTING_EXPORT int QMXToolbarHeight(const QWidget* window);
// The window's screen, or the first screen when it has none.
QMXKIT_TESTING_EXPORT QScreen* QMXFullScreenTargetForWindow(const QWidget* window);
// Whether `url`, standardised (dot segments resolved), has at least the
// path components of `other` and begins with them; false for none.
QMXKIT_TESTING_EXPORT bool QMXIsSubpathOfURL(const QUrl& url, const std::optional<QUrl>& other);
