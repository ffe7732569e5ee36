// The strict option parser: options in table order claiming their values, the words left for the
// command, and the usage layout.
#include "Shellwork/Arguments/OptionParser.h"

#include "Shellwork/Options/NumberReading.h"

#include <clocale>

namespace shellwork {

// The locale is set before the separator is read, because the separator depends on it. setlocale
// changes the whole process, not just this parser.
OptionParser::OptionParser(QStringList arguments)
    : m_arguments(std::move(arguments))
{
    std::setlocale(LC_ALL, "");
    m_decimalSeparator = currentDecimalSeparator();
}

// Returns the first match in table order, or null. The caller has already removed the dashes.
Option* OptionParser::optionNamed(const QString& name) const
{
    for (Option* option : m_options) {
        if (option->matchesName(name))
            return option;
    }
    return nullptr;
}

// A leading dash marks an option word unless the whole word reads as a number: "-32" is a value,
// "-s" is not. "--" always ends a list of values.
bool OptionParser::isValueWord(const QString& word) const
{
    if (word == QLatin1String("--"))
        return false;
    return !word.startsWith(QLatin1Char('-')) || readCommandLineNumber(word, m_decimalSeparator).has_value();
}

// Sets `consumedAfter` only on success. An attached value is part of the option's own word, so it
// is subtracted from the claimed count: "--coordinate=32.5 35.6" with two values claimed consumes
// one further word. The lower bound of 0 covers an option that claims nothing although a value was
// attached.
std::optional<OptionParserError> OptionParser::offerValues(
    Option* option, qsizetype index, const std::optional<QString>& attached, qsizetype& consumedAfter)
{
    QStringList values;
    if (attached)
        values.append(*attached);
    // Every plain word that follows is offered, even the command. After "--starred new text" the
    // option sees "new" and "text", and what it does not claim stays for the command.
    for (qsizetype next = index + 1; next < m_arguments.size() && isValueWord(m_arguments.at(next)); ++next)
        values.append(m_arguments.at(next));
    // The message lists all values offered, then the option's reason in brackets. Without values
    // the text already ends in a space, so none is added before the bracket.
    if (!option->acceptValues(values)) {
        const std::optional<QString> why = option->refusal();
        return OptionParserError { QStringLiteral("Invalid value(s) for option ") + option->flagDescription()
            + QStringLiteral(": ") + values.join(QStringLiteral(", "))
            + (why ? (values.isEmpty() ? QStringLiteral("(") : QStringLiteral(" (")) + *why + QLatin1Char(')')
                   : QString()) };
    }
    consumedAfter = std::max<qsizetype>(0, option->claimedValuesCount() - (attached ? 1 : 0));
    return std::nullopt;
}

std::optional<OptionParserError> OptionParser::parse()
{
    // One flag for each word, so that the words left over can be collected in their order at the
    // end.
    std::vector<bool> consumed(size_t(m_arguments.size()), false);
    if (!consumed.empty())
        consumed[0] = true; // the program name never counts
    qsizetype index = 1;
    while (index < m_arguments.size()) {
        const QString& word = m_arguments.at(index);
        if (word == QLatin1String("--"))
            break;
        // A plain word is passed over, not treated as the end, so options after the command word
        // are still read.
        if (!word.startsWith(QLatin1Char('-'))) {
            ++index;
            continue;
        }
        const bool doubleDash = word.startsWith(QLatin1String("--"));
        const QString body = word.mid(doubleDash ? 2 : 1);
        // Only the first '=' separates: "--date=a=b" attaches "a=b". "--tags=" attaches an empty
        // value, which differs from attaching none.
        const qsizetype equals = body.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? body : body.left(equals);
        const std::optional<QString> attached
            = equals < 0 ? std::nullopt : std::optional<QString>(body.mid(equals + 1));

        Option* option = optionNamed(name);
        if (!option && !doubleDash && !name.isEmpty()) {
            // A cluster of one-letter flags; only the last matching letter gets values.
            std::vector<Option*> letters;
            // In "-sz GMT" the "s" is offered no values and "z" is offered "GMT". Letters that
            // match no option are left out, and if none matches the word is reported as invalid
            // below.
            for (const QChar letter : name) {
                if (Option* matched = optionNamed(QString(letter)))
                    letters.push_back(matched);
            }
            if (!letters.empty()) {
                for (size_t position = 0; position + 1 < letters.size(); ++position) {
                    if (!letters[position]->acceptValues({}))
                        return OptionParserError { QStringLiteral("Invalid value(s) for option ")
                            + letters[position]->flagDescription() + QStringLiteral(": ") };
                }
                option = letters.back();
            }
        }
        if (!option)
            return OptionParserError { QStringLiteral("Invalid argument: ") + word };

        qsizetype consumedAfter = 0;
        if (std::optional<OptionParserError> error = offerValues(option, index, attached, consumedAfter))
            return error;
        for (qsizetype taken = index; taken <= index + consumedAfter && taken < m_arguments.size(); ++taken)
            consumed[size_t(taken)] = true;
        // Moves on by at least one word, since `consumedAfter` is never negative, so the loop
        // ends.
        index += 1 + consumedAfter;
    }

    // Reached only without an error; after a failed parse the list keeps its former content.
    m_unparsed.clear();
    for (qsizetype position = 0; position < m_arguments.size(); ++position) {
        if (!consumed[size_t(position)])
            m_unparsed.append(m_arguments.at(position));
    }
    return std::nullopt;
}

QString OptionParser::usage(const QString& usageText) const
{
    const QString programName = m_arguments.isEmpty() ? QString() : m_arguments.first();
    QString text
        = QStringLiteral("Usage: ") + programName + QStringLiteral(" [options] ") + usageText + QLatin1Char('\n');
    const QString indent(6, QLatin1Char(' '));
    for (const Option* option : m_options) {
        text += QStringLiteral("  ") + option->flagDescription() + QStringLiteral(":\n");
        QString help = option->helpMessage();
        // Indents the lines after the first; the first gets its indentation below, once trimming
        // has removed outer white space. The closing line break matters to Arguments::parse(),
        // which cuts one character off.
        help.replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
        text += indent + help.trimmed() + QLatin1Char('\n');
    }
    return text;
}

} // namespace shellwork
