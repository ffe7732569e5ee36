// The shortcut actions' error texts, exactly as shown.

#include "core/sync/WebRecords/QMIntentsError.h"

#include <gtest/gtest.h>

namespace {

// Builds each shortcut error and checks its text twice: on the error itself and on the general
// error it converts to, whose domain and code are checked too.
TEST(QMIntentsError, each_case_has_its_text)
{
    // A journal name goes into the text verbatim. Format marks such as %@ or %1 inside it must
    // survive, so the name may not pass through a second round of formatting.
    const struct {
        const char* name;
        QMIntentsError error;
        QString text;
    } cases[] = {
        { "named journal", QMIntentsError::readOnlyJournalSelected(QStringLiteral("Travel")),
            QStringLiteral("The selected journal \"Travel\" is deactivated.  Please choose another journal") },
        { "a name that looks like a format", QMIntentsError::readOnlyJournalSelected(QStringLiteral("100% %@ %1")),
            QStringLiteral("The selected journal \"100% %@ %1\" is deactivated.  Please choose another journal") },
        { "no name", QMIntentsError::readOnlyJournalSelected(),
            QStringLiteral("The selected journal is deactivated.  Please choose another journal") },
        { "unknown", QMIntentsError::unknown(), QStringLiteral("An unkown error occurred") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.localizedStringResource(), c.text);
        const QMError error = c.error.error();
        EXPECT_EQ(error.domain(), QMIntentsErrorDomain);
        // The code is the kind's enumerator value, so renumbering the kinds changes the codes.
        EXPECT_EQ(error.code(), static_cast<int>(c.error.kind()));
        EXPECT_EQ(error.localizedDescription(), c.text);
    }
}

} // namespace
