// The manual page lists every option of the real option table under
// OPTIONS, by each of its names, and names no option the table lacks.

#include "Shellwork/Arguments/Arguments.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace shellwork {

namespace {

// The option names on the term lines (after ".TP") of the OPTIONS section,
// with the page's escapes read: "\-\-no\-stdin" is "--no-stdin".
QSet<QString> manualPageOptionNames(const QString& page)
{
    QSet<QString> names;
    bool inOptions = false;
    bool termLine = false;
    // The lookbehind refuses a dash that follows a word character or another dash, so "time-zone"
    // yields no "-zone", while "--no-stdin" is captured whole.
    static const QRegularExpression flag(QStringLiteral("(?<![\\w-])(--?[A-Za-z][\\w-]*)"));
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral(".SH"))) {
            // Any other section heading switches collecting off again.
            inOptions = line.trimmed() == QStringLiteral(".SH OPTIONS");
            continue;
        }
        if (!inOptions)
            continue;
        if (line.startsWith(QStringLiteral(".TP"))) {
            termLine = true;
            continue;
        }
        if (!termLine)
            continue;
        // Only the first line after ".TP" is a term; options mentioned in the description below it
        // don't count as documented.
        termLine = false;
        QString text = line;
        // "\fB\-\-no\-stdin\fR" becomes "--no-stdin". If the font escapes stayed, the "B" before
        // the dashes would make the lookbehind reject the name.
        text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        for (const char* font : { "\\fB", "\\fR", "\\fI", "\\fP" })
            text.remove(QString::fromLatin1(font));
        for (QRegularExpressionMatchIterator it = flag.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(1));
    }
    return names;
}

} // namespace

TEST(ManualPage, the_options_section_names_every_option_of_the_table)
{
    QFile file(QStringLiteral(QM_CLI_MANUAL_PAGE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << QM_CLI_MANUAL_PAGE;
    const QSet<QString> documented = manualPageOptionNames(QString::fromUtf8(file.readAll()));
    ASSERT_FALSE(documented.isEmpty()) << "no option found under OPTIONS";

    Arguments arguments({ QStringLiteral("quillmark2") });
    QSet<QString> table;
    for (const Option* option : arguments.options()) {
        const OptionNames& names = option->names();
        // An option may lack some of its four names. An empty one is skipped, since a bare "-" or
        // "--" would enter the table and never match a documented name.
        const std::pair<QString, const char*> spelled[] = { { names.shortFlag, "-" }, { names.longFlag, "--" },
            { names.shortAlias, "-" }, { names.longAlias, "--" } };
        for (const auto& [name, dashes] : spelled) {
            if (!name.isEmpty())
                table.insert(QString::fromLatin1(dashes) + name);
        }
    }
    // This floor counts distinct spellings, not options: a short and a long name make two. It
    // keeps a nearly empty table from passing the first loop unnoticed.
    ASSERT_GE(table.size(), 12);
    for (const QString& name : table)
        EXPECT_TRUE(documented.contains(name)) << "the manual page leaves out " << name.toStdString();
    // The reverse direction catches names left in the page after an option is renamed or removed.
    for (const QString& name : documented)
        EXPECT_TRUE(table.contains(name))
            << "the manual page names an option the program lacks: " << name.toStdString();
}

} // namespace shellwork
