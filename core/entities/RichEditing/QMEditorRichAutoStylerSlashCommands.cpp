// Slash commands ("/time", "/h2", ...): recognised through the auto-styler's
// definition table (filed under the last character of their word) when
// typed, and offered as completions. Date commands write the moment of
// application in the user's locale with the platform formatter's styles.

#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/RichEditing/QMEditorRichAutoStylerBlockHandlers.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QLocale>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

using platform::TextRange;

namespace {

using SlashResult = StylingDefinitionMap::StylingHandlerResult;

// Builds the list of slash commands, each a localized word, a pattern that matches it at the
// caret, and a handler that carries it out. Date handlers only rewrite the captured text and ask
// for it to be put in place, while header handlers edit the document through the mutator
// themselves. The patterns are added in a last pass, once the localized words are known. Two lists
// are built once each on first use, the full one and the shorter menu, and completion filters the
// menu by prefix.
enum class SlashStyle { none, shortStyle, medium, longStyle, full };

icu::DateFormat::EStyle icuSlashStyle(SlashStyle style)
{
    switch (style) {
    case SlashStyle::none:
        return icu::DateFormat::kNone;
    case SlashStyle::shortStyle:
        return icu::DateFormat::kShort;
    case SlashStyle::medium:
        return icu::DateFormat::kMedium;
    case SlashStyle::longStyle:
        return icu::DateFormat::kLong;
    case SlashStyle::full:
        return icu::DateFormat::kFull;
    }
    // Reached only by a value outside the enumerators; it then counts as no style.
    return icu::DateFormat::kNone;
}

// One formatter per command, made when the list is built; formatting is
// serialised because ICU formatters are not safe to share across threads.
struct SlashDateFormatter {
    // May be null when ICU cannot make a formatter for the locale, so text() tests it before use.
    std::unique_ptr<icu::DateFormat> format;
    std::mutex lock;

    // Formats the moment with ICU, or with Qt's short format when there is no ICU formatter, so a
    // date command still yields text.
    QString text(const QDateTime& moment)
    {
        std::lock_guard guard(lock);
        if (!format)
            return QLocale().toString(moment, QLocale::ShortFormat);
        icu::UnicodeString result;
        // UDate counts milliseconds since the epoch as a double, so Qt's value needs no scaling.
        format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), result);
        // Both string types hold UTF-16, so the units are copied as they are. The length is passed
        // because getBuffer() does not promise a terminating null.
        return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
    }
};

// Takes the time style first and the date style second, whereas ICU's factory wants the date
// first, so the two swap places in the call below. The locale is read when the handler is made,
// not when the command runs.
StylingDefinitionMap::StylingHandler dateTextHandler(SlashStyle timeStyle, SlashStyle dateStyle, qint64 offsetSeconds)
{
    // Shared, because the formatter holds a mutex and a unique_ptr and cannot be copied, while the
    // handler is copied along with its command. Copies of a handler therefore use one formatter
    // and one lock.
    auto formatter = std::make_shared<SlashDateFormatter>();
    const icu::Locale locale(QLocale::system().name().toUtf8().constData());
    formatter->format.reset(
        icu::DateFormat::createDateTimeInstance(icuSlashStyle(dateStyle), icuSlashStyle(timeStyle), locale));
    return [formatter, offsetSeconds](QMEditorRichAutoStyler&, platform::MutableAttributedString& captured,
               const platform::TextCheckingResult&) {
        // The clock is read when the command is applied, so a handler kept for days still writes
        // the current moment. Offsets are in seconds: 86400 is one day ahead, -86400 one day back.
        const QString text = formatter->text(QMClock::currentDateLocal().addSecs(offsetSeconds));
        // The inserted text takes the attributes of the first captured character, so it looks like
        // the command it replaces. An empty capture has no character 0 to read, hence the test.
        const platform::TextAttributes attributes
            = captured.length() > 0 ? captured.attributesAt(0) : platform::TextAttributes();
        captured.setAttributedString(platform::AttributedString(text, attributes));
        return SlashResult::shouldReplace;
    };
}

// Unlike the date handlers, this one edits the document itself and so returns wasChanged. For
// "/h2" typed at 10 the match is (10, 3): those three characters go, level 2 is set on the empty
// range (10, 0), and the caret is placed at 10.
StylingDefinitionMap::StylingHandler headerCommandHandler(qint64 level)
{
    return [level](QMEditorRichAutoStyler& styler, platform::MutableAttributedString&,
               const platform::TextCheckingResult& match) {
        const qsizetype location = match.range().location;
        // The command text goes first, so that the header level is applied to the line without it.
        styler.mutator().replaceContentInRange(match.range(), platform::AttributedString(), QString());
        styler.mutator().setHeaderLevelInRange(TextRange(location, 0), level);
        styler.mutator().safelySelectRange(TextRange(location, 0));
        return SlashResult::wasChanged;
    };
}

// Leaves the regex unset; buildSlashCommands fills it in for each command once the list is
// complete.
StylingDefinitionMap::StylingDefinition slashDefinition(
    StylingDefinitionMap::StylingHandler handler, bool removeSpace, bool insertNewLine)
{
    StylingDefinitionMap::StylingDefinition definition;
    definition.removeSpace = removeSpace;
    definition.insertNewLineIfAtEndOfDocument = insertNewLine;
    definition.stylingHandler = std::move(handler);
    return definition;
}

QString slashDateComment(const char* example)
{
    return QString::fromUtf8(example);
}

// Makes a fresh list on each call, with its own formatters and compiled patterns, so callers keep
// the result instead of calling again.
QList<StylingDefinitionMap::TextSlashCommand> buildSlashCommands()
{
    struct DateCommand {
        const char* key;
        SlashStyle time;
        SlashStyle date;
        qint64 offset;
        const char* comment;
    };
    const DateCommand dates[] = {
        { "time", SlashStyle::shortStyle, SlashStyle::none, 0,
            "A slash command that inserts current time in a short-format; ie: `/time` could produce `11:10 AM`" },
        { "date", SlashStyle::none, SlashStyle::shortStyle, 0,
            "A slash command that inserts current date in a short-format; ie: `/date` would produce `6/28/2020`" },
        { "today", SlashStyle::none, SlashStyle::shortStyle, 0,
            "A slash command that inserts current date in a short-format; ie: `/today` would produce `6/28/2020`" },
        { "tomorrow", SlashStyle::none, SlashStyle::shortStyle, 86400,
            "A slash command that inserts current date in a short-format; ie: `/tomorrow` would produce `1/29/2020`" },
        { "yesterday", SlashStyle::none, SlashStyle::shortStyle, -86400,
            "A slash command that inserts current date in a short-format; ie: `/yesterday` would produce `6/27/2020`" },
        { "today-full", SlashStyle::none, SlashStyle::full, 0,
            "A slash command that inserts current date in a short-format; ie: `/today-full` would produce `Monday, "
            "June 28, 2021`" },
        { "tomorrow-full", SlashStyle::none, SlashStyle::full, 86400,
            "A slash command that inserts current date in a short-format; ie: `/tomorrow-full` would produce `Tuesday, "
            "June 29, 2021`" },
        { "yesterday-full", SlashStyle::none, SlashStyle::full, -86400,
            "A slash command that inserts current date in a short-format; ie: `/yesterday-full` would produce `Sunday, "
            "June 27, 2021`" },
        { "now", SlashStyle::shortStyle, SlashStyle::shortStyle, 0,
            "A slash command that inserts current date in a short-format; ie: `/now` would produce `6/28/21, 8:28 "
            "AM`" },
        { "now-full", SlashStyle::medium, SlashStyle::full, 0,
            "A slash command that inserts current date in a short-format; ie: `/now-full` would produce `Monday, June "
            "28, 2021 at 8:29:00 AM `" },
    };
    QList<StylingDefinitionMap::TextSlashCommand> commands;
    for (const DateCommand& date : dates) {
        // The word to type is the localized one, so the patterns and the completions follow the
        // user's language.
        commands.append({ QMCoreLocalizedString(QString::fromUtf8(date.key), slashDateComment(date.comment)),
            slashDefinition(dateTextHandler(date.time, date.date, date.offset), false, false) });
    }
    commands.append({ QMCoreLocalizedString(QStringLiteral("todo"),
                          QStringLiteral("A slash command that inserts checkbox on current line; ie: "
                                         "`/todo` would produce an unchecked checkbox on the front of "
                                         "current line.")),
        slashDefinition(&QMEditorRichAutoStylerBlockHandlers::checkbox, true, true) });
    commands.append({ QMCoreLocalizedString(QStringLiteral("line"),
                          QStringLiteral("A slash command that inserts a horizontal rule line; ie: "
                                         "`/line` would produce a horizontal rule line at the current "
                                         "cursor location.")),
        slashDefinition(&QMEditorRichAutoStylerBlockHandlers::horizontalRule, true, false) });
    for (qint64 level = 1; level <= 6; ++level) {
        // QString::arg replaces each occurrence of the same marker, so one call fills all three
        // places: level 2 gives "level-2", "/h2" and "level-2".
        const QString comment = QStringLiteral("A slash command that makes current line a header level-%1. example: "
                                               "`/h%1` would produce a level-%1 header on the current line.")
                                    .arg(level);
        commands.append({ QMCoreLocalizedString(QStringLiteral("h%1").arg(level), comment),
            slashDefinition(headerCommandHandler(level), true, true) });
    }
    // Each command's pattern: a slash at a paragraph start or after white
    // space, then exactly the word, ending at the caret.
    for (StylingDefinitionMap::TextSlashCommand& command : commands) {
        // The lookbehind is a double negative: no character other than a space, newline or form
        // feed may stand before the slash, which also lets it match at the very start. With the
        // word "time", "/time" and "see /time" match, but "a/time" and "//time" do not. The
        // closing $ keeps "/today" from matching inside "/today-full".
        const QString pattern
            = QStringLiteral("(?<![^ \\n\\f])[\\/](?![\\/\\n\\f ])(") + command.command + QStringLiteral(")$");
        // Held by shared pointer, so copies of a command share one compiled pattern.
        auto regex = std::make_shared<const platform::RegularExpression>(pattern);
        if (!regex->isValid())
            qFatal("Slash command pattern %s does not compile", qPrintable(pattern));
        command.stylingDef.regex = std::move(regex);
    }
    return commands;
}

} // namespace

// Built on the first call and then kept, so the words and date locale found at that moment stay in
// force until the program ends.
const QList<StylingDefinitionMap::TextSlashCommand>& StylingDefinitionMap::allSlashCommands()
{
    static const QList<TextSlashCommand> commands = buildSlashCommands();
    return commands;
}

const QList<StylingDefinitionMap::TextSlashCommand>& StylingDefinitionMap::menuSlashCommands()
{
    static const QList<TextSlashCommand> commands = [] {
        // Built apart from the full list; "today", "tomorrow-full",
        // "yesterday-full" and "now-full" are recognised but not offered.
        static const QStringList offered { QStringLiteral("time"), QStringLiteral("date"), QStringLiteral("tomorrow"),
            QStringLiteral("yesterday"), QStringLiteral("today-full"), QStringLiteral("now"), QStringLiteral("todo"),
            QStringLiteral("line"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
            QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6") };
        const QList<TextSlashCommand> all = buildSlashCommands();
        QList<TextSlashCommand> menu;
        for (const QString& key : offered) {
            // Commands store the localized word, so the key must be localized too before the two
            // can be compared.
            const QString word = QMCoreLocalizedString(key);
            for (const TextSlashCommand& command : all) {
                // The outer loop runs over the offered keys, so the menu keeps their order and not
                // that of the full list. A key that finds no command is left out.
                if (command.command == word) {
                    menu.append(command);
                    break;
                }
            }
        }
        return menu;
    }();
    return commands;
}

QList<StylingDefinitionMap::TextSlashCommand> StylingDefinitionMap::slashCommandsForPartialStr(
    const QString& partialStr)
{
    QList<TextSlashCommand> matching;
    for (const TextSlashCommand& command : menuSlashCommands()) {
        if (command.command.startsWith(partialStr))
            matching.append(command);
    }
    return matching;
}
