#pragma once
// The strict command-line parser: options in table order, values up to the
// next option word or "--", each option claiming as many values as it read,
// and the tool's usage layout. Words it does not consume are left for the
// command, in order, a "--" and everything after it included.

#include "shellwork_export.h"
#include "Shellwork/Arguments/ShellworkError.h"
#include "Shellwork/Options/Option.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace shellwork {

class SHELLWORK_TESTING_EXPORT OptionParser {
public:
    // Sets the process locale from the environment (all categories), so
    // numbers are read with the user's decimal separator.
    explicit OptionParser(QStringList arguments);

    void addOption(Option* option) { m_options.push_back(option); }
    const std::vector<Option*>& options() const { return m_options; }

    // Stops at the first error.
    std::optional<OptionParserError> parse();
    const QStringList& unparsedArguments() const { return m_unparsed; }

    // "Usage: <program> [options] <usageText>" and every option with its help.
    QString usage(const QString& usageText) const;

private:
    Option* optionNamed(const QString& name) const;
    bool isValueWord(const QString& word) const;
    // Offers the option its values; returns how many words after `index` it consumed.
    std::optional<OptionParserError> offerValues(
        Option* option, qsizetype index, const std::optional<QString>& attached, qsizetype& consumedAfter);

    QStringList m_arguments;
    std::vector<Option*> m_options;
    QStringList m_unparsed;
    QChar m_decimalSeparator;
};

} // namespace shellwork
