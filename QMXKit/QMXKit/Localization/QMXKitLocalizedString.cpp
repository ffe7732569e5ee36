// Looking up the kit's texts in the "QMXKit" context, then the kit's string table, the English text
// as fallback.
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/foundation/Localization/QMTranslation.h"

#include "platform/foundation/Process/Bundle.h"

namespace {

platform::Bundle* kitStringsBundle()
{
    static platform::Bundle* const bundle = QM_OWN_BUNDLE(QStringLiteral("QMXKit"));
    return bundle;
}

} // namespace

QString QMXKitLocalizedString(const QString& key, const QString& comment)
{
    return QMTranslate(QMXKitTranslationContext, key, comment, kitStringsBundle());
}
