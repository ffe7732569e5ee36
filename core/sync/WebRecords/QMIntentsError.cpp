// The shortcut actions' error: its shown text resource and error value.
#include "core/sync/WebRecords/QMIntentsError.h"

#include "core/foundation/Localization/QMLocalizedString.h"

QString QMIntentsError::localizedStringResource() const
{
    switch (m_kind) {
    case Kind::readOnlyJournalSelected:
        // Tests presence, not content: an empty name still takes this branch and shows empty
        // quotes.
        if (m_journalName) {
            // Put in after the translation, so a "%" in the name stays text.
            QString text = QMCoreLocalizedString(
                QStringLiteral("The selected journal \"%@\" is deactivated.  Please choose another journal"),
                QStringLiteral("Shortcut error when the chosen journal is deactivated, with its name"));
            return text.replace(QStringLiteral("%@"), *m_journalName);
        }
        return QMCoreLocalizedString(
            QStringLiteral("The selected journal is deactivated.  Please choose another journal"),
            QStringLiteral("Shortcut error when the chosen journal is deactivated"));
    case Kind::unknown:
        return QMCoreLocalizedString(
            QStringLiteral("An unkown error occurred"), QStringLiteral("Shortcut error of no known cause"));
    }
    // Satisfies the return type when no case matches. The switch has no default label, so a
    // compiler can warn when a new Kind lacks its text.
    return {};
}

QMError QMIntentsError::error() const
{
    // The code follows declaration order, 0 for readOnlyJournalSelected and 1 for unknown, so
    // inserting a Kind before these would renumber them.
    return QMError::withDescription(QMIntentsErrorDomain, m_kind, localizedStringResource());
}
