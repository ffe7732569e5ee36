// The auto-styler's shared definition table: fourteen markdown definitions
// under the character that ends their syntax, then the slash commands.

#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/RichEditing/QMEditorRichAutoStylerBlockHandlers.h"

#include <QColor>
#include <QUrl>

using platform::RegularExpression;
using platform::TextRange;
using StylingDefinition = StylingDefinitionMap::StylingDefinition;
using StylingResult = StylingDefinitionMap::StylingHandlerResult;

namespace {

// The patterns are constants, so one that doesn't compile is a programming error and ends the
// program when the definitions are first built. The result is shared because definitions are
// copied under several keys and into auto-stylers, and all those copies can use one compiled
// expression.
std::shared_ptr<const RegularExpression> compiledStylingPattern(
    const QString& pattern, RegularExpression::Options options)
{
    auto regex = std::make_shared<const RegularExpression>(pattern, options);
    if (!regex->isValid())
        qFatal("Auto-styling pattern %s does not compile: %s", qPrintable(pattern), qPrintable(regex->errorString()));
    return regex;
}

// Both flags default to false, which suits the inline styles: the space that triggered them is
// ordinary text and stays. The block definitions pass true for removeSpace, as there the space is
// part of the syntax.
StylingDefinition stylingDefinition(const QString& pattern, RegularExpression::Options options,
    StylingDefinitionMap::StylingHandler handler, bool removeSpace = false, bool insertNewLine = false)
{
    StylingDefinition definition;
    definition.removeSpace = removeSpace;
    definition.insertNewLineIfAtEndOfDocument = insertNewLine;
    definition.regex = compiledStylingPattern(pattern, options);
    definition.stylingHandler = std::move(handler);
    return definition;
}

// Sets `key` over the whole captured text after removing `removedKey`.
StylingDefinitionMap::StylingHandler inlineStyling(
    QStringList removedKeys, QStringList setKeys, std::function<QVariant()> value)
{
    // The lists and the value function are captured by copy because the handler lives on in the
    // static table long after this call. Only the captured text is edited here; shouldReplace then
    // makes the auto-styler put it in place of the whole match, so "**hi**" becomes a bold "hi"
    // without its markers.
    return [removedKeys, setKeys, value](QMEditorRichAutoStyler&, platform::MutableAttributedString& captured,
               const platform::TextCheckingResult&) {
        const TextRange all(0, captured.length());
        for (const QString& key : removedKeys)
            captured.removeAttribute(key, all);
        // The value is asked for on every match and not stored when the table is built, so the
        // highlight colour is the one current at the time of styling.
        for (const QString& key : setKeys)
            captured.addAttribute(key, value(), all);
        return StylingResult::shouldReplace;
    };
}

QVariant stylingTrueValue()
{
    return QMEditorRichContentMutator::sharedOnValue();
}

QVariant stylingHighlightColor()
{
    return QVariant::fromValue(qm_highlightedText());
}

StylingResult linkStyling(QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured,
    const platform::TextCheckingResult& match)
{
    // Group 2 is a range in the document, not in the captured text, so it must be read before
    // anything edits the storage. Group 1, the visible text, is what receives the link attribute.
    const TextRange address = match.rangeAt(2);
    if (address.isNotFound())
        return StylingResult::nothingChanged;
    const QString trimmed = styler.textStorage().string().mid(address.location, address.length).trimmed();
    // Strict mode rejects a malformed address instead of repairing it. Declining leaves the typed
    // brackets and address in the document as they are.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || !url.isValid())
        return StylingResult::nothingChanged;
    captured.addAttribute(QMTextAttributes::linkURL(), QVariant::fromValue(url), TextRange(0, captured.length()));
    return StylingResult::shouldReplace;
}

struct MarkdownStylingDefinitions {
    StylingDefinition strikethrough, italic, bold, boldItalic, highlight, inlineCode, horizontalRule, bullet,
        numberedList, link, checkbox, header, quote, codeBlock;
};

const MarkdownStylingDefinitions& markdownStylingDefinitions()
{
    static const MarkdownStylingDefinitions definitions = [] {
        const auto dotAll = RegularExpression::DotMatchesLineSeparators;
        using Blocks = QMEditorRichAutoStylerBlockHandlers;
        MarkdownStylingDefinitions d;
        // The double negative in the lookbehind means "nothing, or one of these characters, comes
        // before", so the syntax also matches at the start of the text. "a ~~b~~" matches and
        // "a~~b~~" doesn't. The final $ in this and the other patterns ties the syntax to the
        // caret.
        d.strikethrough
            = stylingDefinition(QStringLiteral("(?<![^ \\n\\f])[~]{2}(?![~\\n\\f ])(.+?)(?<![~\\n\\f ])[~]{2}$"),
                dotAll, inlineStyling({}, { QMTextAttributes::strikethrough() }, stylingTrueValue));
        // The closing marker must not follow another marker character, which keeps the three
        // emphasis patterns apart: in "**a**" the last * follows a *, so italic fails and bold
        // matches. Opening and closing characters may differ, as in "*a_". Italic and bold clear
        // each other; only the triple marker sets both.
        d.italic = stylingDefinition(QStringLiteral("(?<![^\\s*_])[*_]{1}(?![*_\\s])(.+?)(?<![*_\\s])[*_]{1}$"), dotAll,
            inlineStyling({ QMTextAttributes::bold() }, { QMTextAttributes::italic() }, stylingTrueValue));
        d.bold = stylingDefinition(QStringLiteral("(?<![^\\s*_])[*_]{2}(?![*_\\s])(.+?)(?<![*_\\s])[*_]{2}$"), dotAll,
            inlineStyling({ QMTextAttributes::italic() }, { QMTextAttributes::bold() }, stylingTrueValue));
        d.boldItalic = stylingDefinition(QStringLiteral("(?<![^\\s*_])[*_]{3}(?![_*\\s])(.+?)(?<![_*\\s])[*_]{3}$"),
            dotAll, inlineStyling({}, { QMTextAttributes::italic(), QMTextAttributes::bold() }, stylingTrueValue));
        d.highlight
            = stylingDefinition(QStringLiteral("(?<![^\\s*_])[=]{2}(?![*_\\s])(.+?)(?<![*_\\s])[=]{2}$"), dotAll,
                inlineStyling(
                    { QMTextAttributes::inlineCode() }, { QMTextAttributes::highlighted() }, stylingHighlightColor));
        d.inlineCode = stylingDefinition(QStringLiteral("(?<![^ \\n`\\f])[`](?![`\\n\\f ])(.+?)(?<![`\\n\\f ])[`]$"),
            dotAll,
            inlineStyling({ QMTextAttributes::highlighted() }, { QMTextAttributes::inlineCode() }, stylingTrueValue));
        // Accepts a run of three or more, or single characters with one space between them, as in
        // "- - -"; "- -" is too short. The characters may be mixed, so a rule can end in any of
        // the three.
        d.horizontalRule = stylingDefinition(
            QStringLiteral("(?<![^\\n\\f])(?:[*_-]{3,}|[*_-]( [*_-]){2,})$"), 0, &Blocks::horizontalRule, true);
        d.bullet = stylingDefinition(QStringLiteral("(?<![^\\n\\f])[-*]$"), 0, &Blocks::bullet, true, true);
        d.numberedList
            = stylingDefinition(QStringLiteral("(?<![^\\n\\f])([0-9]+)\\.$"), 0, &Blocks::numberedList, true, true);
        d.link = stylingDefinition(
            QStringLiteral("(?<![^\\s*])\\[(.+?)\\][(]\\s*((?:(?:[a-zA-Z][a-zA-Z0-9+\\-.]{1,}):(?://)|www\\.)"
                           "[^\\s/()<>][^\\s()<>]*)\\s*[)]$"),
            0, &linkStyling);
        // The leading "- " and the character in the box are both optional, so "[]", "[ ]" and "-
        // [x]" all match at a line start.
        d.checkbox = stylingDefinition(
            QStringLiteral("(?<![^\\n\\f])(?:- )?\\[([xX ])?\\]$"), 0, &Blocks::checkbox, true, true);
        d.header = stylingDefinition(QStringLiteral("(?<![^\\n\\f])(#+)$"), 0, &Blocks::header, true, true);
        d.quote = stylingDefinition(QStringLiteral("(?<![^\\n\\f])(>)$"), 0, &Blocks::quote, true, true);
        d.codeBlock = stylingDefinition(QStringLiteral("(?<![^\\n\\f])(```)$"), 0, &Blocks::codeBlock, true, true);
        return d;
    }();
    return definitions;
}

} // namespace

const StylingDefinitionMap::DefinitionTable& StylingDefinitionMap::defaultDefinitions()
{
    static const DefinitionTable table = [] {
        const MarkdownStylingDefinitions& d = markdownStylingDefinitions();
        DefinitionTable built;
        // Shared by * and _ because either can close the emphasis. A bare "***" has no text
        // between markers, so the emphasis patterns fail and the rule gets it.
        const Definitions emphasis { d.boldItalic, d.bold, d.italic, d.horizontalRule };
        built.insert(QStringLiteral("*"), emphasis + Definitions { d.bullet });
        built.insert(QStringLiteral("_"), emphasis);
        // A bare ``` can't be taken for inline code, whose opening backtick must be followed by
        // something other than a backtick.
        built.insert(QStringLiteral("`"), { d.inlineCode, d.codeBlock });
        built.insert(QStringLiteral("~"), { d.strikethrough });
        built.insert(QStringLiteral("-"), { d.horizontalRule, d.bullet });
        built.insert(QStringLiteral("#"), { d.header });
        built.insert(QStringLiteral(">"), { d.quote });
        built.insert(QStringLiteral("]"), { d.checkbox });
        built.insert(QStringLiteral("."), { d.numberedList });
        built.insert(QStringLiteral(")"), { d.link });
        built.insert(QStringLiteral("="), { d.highlight });
        // Appending through operator[] starts a list for a new key and otherwise puts the command
        // after the markdown definitions already there. A word ending in "t" is filed under "t",
        // the character before the caret once it is typed. allSlashCommands() must not call
        // defaultDefinitions(), since the table's static initialisation is still running here.
        for (const TextSlashCommand& command : allSlashCommands()) {
            Q_ASSERT(!command.command.isEmpty());
            built[command.command.right(1)].append(command.stylingDef);
        }
        return built;
    }();
    return table;
}
