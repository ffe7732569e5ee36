// The usage texts: the fixed part after "Usage: <program> [options] " and the help of each option.
#include "Shellwork/Arguments/ArgumentsHelp.h"

namespace shellwork {

namespace {

// The folder the application is installed in: the standard application
// path without the application's own folder.
QString standardInstallFolder()
{
    // QStringLiteral needs a string literal, so a build that defines QM_STANDARD_APP_PATH itself
    // must define it as a quoted string. With the header's default,
    // "/usr/local/lib/quillmark/Quillmark.app" becomes "/usr/local/lib/quillmark". A path with
    // another ending is returned whole.
    QString path = QStringLiteral(QM_STANDARD_APP_PATH);
    const QString own = QStringLiteral("/Quillmark.app");
    if (path.endsWith(own))
        path.chop(own.size());
    return path;
}

} // namespace

// Continues the line "Usage: <program> [options] ", which is why it starts in mid-sentence with
// "command". OptionParser::usage() prints it as it stands, so its lines carry their own
// indentation, and it adds the line break after "Options:". The value is put together while this
// file's statics are initialised, so static initialisers in other files must not read it.
const QString kShellworkUsageText
    = QStringLiteral("command\n"
                     "\n"
                     " Commands:\n"
                     "   new [text] [text]...\n"
                     "     Creates new entry with optional text. Every text argument will be separated by\n"
                     "     a single space when placed into the new entry. If no text arguments are provided\n"
                     "     then standard input is used by default for the entry text. Use --no-stdin to override\n"
                     "     this behavior.\n"
                     "   \n"
                     "   help\n"
                     "     Display help.\n"
                     "\n"
                     " Environment:\n"
                     "   QUILLMARK_APP_PATH:\n"
                     "     If defined will look for the Quillmark installation in the folder in variable.\n"
                     "     The Quillmark application is needed for the command line tool to work.\n"
                     "     \n"
                     "     These folders are searched in order, first one that works is the one used:\n"
                     "       1. QUILLMARK_APP_PATH\n"
                     "       2. ")
    + standardInstallFolder()
    + QStringLiteral("\n"
                     "       3. The lib/quillmark folder of the installation this program belongs to\n"
                     "\n"
                     " Options:");

// As for every option help here, the lines are written without the common indentation: usage()
// puts six spaces before each and trims both ends. The advice about "--" follows from the parser,
// which offers an option all plain words up to the next option word or "--". In the example the
// two paths are offered, the "--" ends the list, and "new my entry text" is left for the command.
// The limit of 10 is only text here; changing it does not change what the option accepts.
const QString kAttachmentsHelp
    = QStringLiteral("The p/photos options are deprecated, change to use a/attachments options instead.\n"
                     "For now both p/photos and a/attachments do the same thing (they are aliases of each-other).\n"
                     "\n"
                     "Path to one or more attachment file(s) separated by spaces.\n"
                     "Currently supported attachments are: photo/image, video, audio, and pdf.\n"
                     "\n"
                     "If desired you can use an [{attachment}] placeholder in entry text to position attachment.\n"
                     "The old style [{photo}] placeholder is still supported for backwards compatibility,\n"
                     "but should be changed to use [{attachment}] from now on.\n"
                     "\n"
                     "Can only have up to 10 attachments listed.  If this option is the last one listed,\n"
                     "you must place an -- at the end of the list prior to the command.\n"
                     "Otherwise the command you provide would be considered an attachment path instead.\n"
                     "\n"
                     "Example: quillmark2 -a ~/Documents/photo1.jpg ~/Documents/some_pdf2.pdf -- new my entry text");

const QString kTagsHelp
    = QStringLiteral("One or more tags for entry.\n"
                     "Example: --tags Soccer\\ Match Win\n"
                     "   ^ This example would assign the tags 'Soccer Match' and 'Win' to the entry.\n"
                     "Using -- will stop parsing options, you can use this at the end of a list of tags if needed.");

const QString kJournalHelp = QStringLiteral("Name of journal for entry. Journal must already exist.\n"
                                            "If not specified then the default journal will be used.");

// The example joins the value with '=' and quotes it, so that the shell passes one word. The
// parser cuts it at the first '=' and keeps "2015-06-01 15:53:10", space included, as a single
// value.
const QString kDateHelp = QStringLiteral("Date to use, otherwise will use today/now.\n"
                                         "Example Format: yyyy-mm-dd [hh:mm[:ss]] [AM|PM], time/seconds are optional.\n"
                                         "Uses current system time zone unless you use the --time-zone option.\n"
                                         "Other formats are possible, such as 'Last Tuesday' or '12/30/2016', etc.\n"
                                         "Example Use: --date='2015-06-01 15:53:10'");

// "GMT-0700" starts with a letter, so the parser takes it for a value although it contains a dash.
const QString kTimeZoneHelp = QStringLiteral("Time zone to use, for a list see /usr/share/zoneinfo.\n"
                                             "The name is expected to be a name from the IANA Time Zone Database.\n"
                                             "(see https://www.iana.org/time-zones   or   /usr/share/zoneinfo)\n"
                                             "Alternatively, you can specify the name as a GMT offset.\n"
                                             "Examples:\n"
                                             " -z America/Anchorage\n"
                                             " -z Australia/Victoria\n"
                                             " --time-zone GMT-0700");

// The option has only a long name, spelled "isoDate" in the table of the Arguments constructor.
// The example has to change together with that table.
const QString kISODateHelp
    = QStringLiteral("Date to use in ISO 8601 format. Format: yyyy-mm-ddThh:mm:ssZ\n"
                     "Always interprets the time in the UTC time zone in the Gregorian calendar.\n"
                     "Entry its self will still use current system time zone unless --time-zone option is used\n"
                     "Example: --isoDate=2015-06-01T15:53:10Z");

const QString kStarredHelp = QStringLiteral("Star entry if flag is present. Example: --starred");

// Either number may be negative: the parser offers a word that starts with a dash as a value when
// it reads as a number, so "-33.9" is not mistaken for an option.
const QString kCoordinateHelp
    = QStringLiteral("Coordinate of entry location, must provide two numbers with the first a latitude,\n"
                     "and the second a longitude.\n"
                     "Example: --coordinate 32.513 35.621");

// The default described here is also described under "new" in kShellworkUsageText, so the two
// texts have to change together.
const QString kNoStdinHelp = QStringLiteral(
    "Ignore standard in. By default standard in is used if no text arguments are used for the new command.\n"
    "Example: --no-stdin");

// This holds because Arguments::parse() returns before it looks up a command, which leaves
// `command` empty. An option error is still reported first.
const QString kHelpHelp
    = QStringLiteral("If help option is set, only the help will be displayed and no commands will be executed.");
const QString kVersionHelp
    = QStringLiteral("If version option is set, only the version will be displayed and no commands will be executed.");
// Unlike help and version, this option does not end the parsing: logging is set up and the command
// is then chosen as usual.
const QString kVerboseHelp = QStringLiteral(
    "If verbose option is set, will log out to stderr at verbose log level (normally only log errors).");

} // namespace shellwork
