#pragma once
// The texts of the usage: the fixed part after "Usage: <program> [options] "
// and each option's help.

#include <QString>

#ifndef QM_STANDARD_APP_PATH
#define QM_STANDARD_APP_PATH "/usr/local/lib/quillmark/Quillmark.app"
#endif

namespace shellwork {

extern const QString kShellworkUsageText;
extern const QString kAttachmentsHelp;
extern const QString kTagsHelp;
extern const QString kJournalHelp;
extern const QString kDateHelp;
extern const QString kTimeZoneHelp;
extern const QString kISODateHelp;
extern const QString kStarredHelp;
extern const QString kCoordinateHelp;
extern const QString kNoStdinHelp;
extern const QString kHelpHelp;
extern const QString kVersionHelp;
extern const QString kVerboseHelp;

} // namespace shellwork
