// Failing, by name, the test that left the generic font families resolving to other fonts.
#include "platform/testsupport/FontDatabaseGuard.h"

#include <QFont>
#include <QFontInfo>

namespace testsupport {

namespace {

// What the kit's text falls back to: the system font's alias and the other
// generic families.
const char* const kGenericFamilies[] = { "Sans Serif", "Serif", "Monospace" };

} // namespace

QString FontDatabaseGuard::resolvedFamily(const QString& family)
{
    QFont font(family);
    font.setPointSizeF(14);
    return QFontInfo(font).family();
}

void FontDatabaseGuard::OnTestProgramStart(const ::testing::UnitTest&)
{
    m_before.clear();
    for (const char* family : kGenericFamilies)
        m_before.push_back({ QString::fromLatin1(family), resolvedFamily(QString::fromLatin1(family)) });
}

void FontDatabaseGuard::OnTestEnd(const ::testing::TestInfo& test)
{
    for (Resolution& before : m_before) {
        const QString now = resolvedFamily(before.family);
        if (now == before.resolved)
            continue;
        ADD_FAILURE() << test.test_suite_name() << "." << test.name() << " left the font database resolving \""
                      << before.family.toStdString() << "\" to \"" << now.toStdString() << "\" instead of \""
                      << before.resolved.toStdString()
                      << "\" (a registered font whose file is gone?): later tests lay text out with other metrics";
        // Only the test that changed it is blamed.
        before.resolved = now;
    }
}

} // namespace testsupport
