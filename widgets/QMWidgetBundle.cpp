// The widgets framework's own bundle, "com.fernwright.QMWidgets", with its images and texts.
#include "widgets/QMWidgetBundle.h"

#include "core/foundation/Localization/QMTranslation.h"

#include "platform/foundation/Process/Bundle.h"

#include <QLocale>

// Finds the widgets' own bundle and reads images and texts through it. The first call's result,
// null included, is kept for the rest of the process, and the path and text functions below all
// start from it.
platform::Bundle* QMWidgetBundle()
{
    static platform::Bundle* const bundle = QM_OWN_BUNDLE(QStringLiteral("QMWidgets"));
    return bundle;
}

QString QMWidgetResourcePath(const QString& name, const QString& extension)
{
    platform::Bundle* bundle = QMWidgetBundle();
    // A missing bundle gives the same empty path as a missing resource.
    return bundle ? bundle->pathForResource(name, extension) : QString();
}

QString QMWidgetsLocalizedString(const QString& key)
{
    return QMTranslate(QMWidgetsTranslationContext, key, {}, QMWidgetBundle());
}

QString QMWidgetsLocalizedCount(qint64 count, const QString& one, const QString& other)
{
    // The number goes in after translation, so a translation may place "%lld" where its grammar
    // wants it. Zero takes `other`: "0 Places".
    return QMWidgetsLocalizedString(count == 1 ? one : other)
        .replace(QStringLiteral("%lld"), QLocale::system().toString(count));
}
