// Shared helpers: word counts, digests, the real home folder, date-component keys, toolbar height,
// screens and URL nesting.
#include "QMXKit/Extensions/QMXFoundationAdditions.h"

#include "QMXKit/Logging/QMXLog.h"

#include "platform/text/TextValues.h"

#include "core/sync/Encryption/QMDataDigests.h"

#include <QGuiApplication>
#include <QLocale>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <pwd.h>
#include <unistd.h>

#include <memory>

// Answers small questions about text, paths, windows and URLs with free functions that keep no
// state between calls, so they can be called in any order. Trouble shows only in the return value:
// 0, an empty text, nullopt, a null screen or false. The one link between them is the tilde
// expansion, which takes its folder from the home lookup.
unsigned long QMXWordCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(QLocale().name().toUtf8().constData());
    std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(locale, status));
    if (U_FAILURE(status) || !words)
        return 0;
    // The iterator keeps referring to this string instead of copying it, so it must stay alive and
    // unchanged until the loop ends.
    const icu::UnicodeString string(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    words->setText(string);
    unsigned long count = 0;
    // Each step returns the end of a segment, and the rule status describes the segment just
    // passed. "Hi, Bob" splits into "Hi", ",", " " and "Bob", which counts 2.
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE; end = words->next()) {
        // Segments of spaces and punctuation carry the "none" status.
        if (words->getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
            ++count;
    }
    return count;
}

QString QMXSHA1Hash(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The limit applies to UTF-8 bytes, not characters. The shift is done in 64 bits because 2^31
    // does not fit an int.
    if (qint64(bytes.size()) >= (qint64(1) << 31)) {
        QMXLogWarn("Warning: Tried to take the sha1 hash of something too long for CC_SHA1()");
        return QString();
    }
    return qm_SHA1(bytes);
}

platform::AttributedString QMXAttributedStringWithFont(const QString& text, const QFont& font, const QColor& color)
{
    return platform::AttributedString(
        text, { { platform::AttributeName::font, font }, { platform::AttributeName::foregroundColor, color } });
}

platform::TextRange QMXFullRange(const QString& text)
{
    return platform::TextRange(0, text.size());
}

QString QMXUserHomeDirectory()
{
    // Later calls may overwrite the record getpwuid returns, so the path is copied into a QString
    // at once.
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

QString QMXExpandingTildeToActualUserHomeDirectory(const QString& path)
{
    if (!path.startsWith(u'~'))
        return path;
    return QMXUserHomeDirectory() + path.mid(1);
}

std::optional<QString> QMXKeyForCalendarUnit(unsigned long unit)
{
    // Exactly one bit must be set: 4 gives "year", but 12 (4 and 8 together) gives nullopt.
    switch (unit) {
    case 2:
        return QStringLiteral("era");
    case 4:
        return QStringLiteral("year");
    case 8:
        return QStringLiteral("month");
    case 16:
        return QStringLiteral("day");
    case 32:
        return QStringLiteral("hour");
    case 64:
        return QStringLiteral("minute");
    case 128:
        return QStringLiteral("second");
    case 256:
        return QStringLiteral("week");
    case 512:
        return QStringLiteral("weekday");
    case 1024:
        return QStringLiteral("weekdayOrdinal");
    case 2048:
        return QStringLiteral("quarter");
    case 4096:
        return QStringLiteral("weekOfMonth");
    case 8192:
        return QStringLiteral("weekOfYear");
    default:
        return std::nullopt;
    }
}

int QMXToolbarHeight(const QWidget* window)
{
    if (!window)
        return 0;
    const QWidget* content = window->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // For a main window the central widget replaces the first direct child, even when it is null,
    // which makes the result 0.
    if (const auto* main = qobject_cast<const QMainWindow*>(window))
        content = main->centralWidget();
    return content ? window->frameGeometry().height() - content->height() : 0;
}

QScreen* QMXFullScreenTargetForWindow(const QWidget* window)
{
    if (window && window->screen())
        return window->screen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

bool QMXIsSubpathOfURL(const QUrl& url, const std::optional<QUrl>& other)
{
    if (!other)
        return false;
    const auto components
        = [](const QUrl& u) { return u.adjusted(QUrl::NormalizePathSegments).path().split(u'/', Qt::SkipEmptyParts); };
    const QStringList mine = components(url);
    const QStringList theirs = components(*other);
    if (mine.size() < theirs.size())
        return false;
    // Whole components are compared, so "/a/bc" is not under "/a/b". Equal paths count as nested,
    // and a root path contains every path. The size check above keeps the index in range.
    for (qsizetype i = 0; i < theirs.size(); ++i) {
        if (mine.at(i) != theirs.at(i))
            return false;
    }
    return true;
}
