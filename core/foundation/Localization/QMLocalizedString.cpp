// Localised texts of the main program and the core: installing translators and looking keys up in
// preferred order.
#include "core/foundation/Localization/QMLocalizedString.h"

#include "core/foundation/Localization/QMTranslation.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Archives/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

#include <atomic>
#include <mutex>

// Looks a text up in the installed Qt translators first, then in a bundle's string table, and
// falls back to the key. The first look-up on the application's thread installs the translators,
// and an atomic flag and a mutex keep that to one attempt. preferredLocalizationForKey takes
// another path: it reads the .lproj tables directly, without translators.
platform::Bundle& coreBundle()
{
    return QMCoreBundle::bundle();
}

// The translation road of QMTranslation.h (kept in this file, beside its
// first users).
namespace {

std::mutex g_installMutex;
// Set after the attempt whatever its outcome, so a missing folder or catalogue is not looked for
// again. Without an application object it stays false, and a later call can still install.
std::atomic<bool> g_done { false };
std::atomic<int> g_installed { 0 };

int installNow()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return 0;
    // Qt's own texts (its dialogs' buttons, scroll arrows) from Qt's catalogue.
    auto qtTexts = std::make_unique<QTranslator>();
    // Qt's catalogue is optional and left out of the returned count; when the load fails, the
    // unique_ptr deletes the translator.
    if (qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qtTexts->setParent(application);
        QCoreApplication::installTranslator(qtTexts.release());
    }
    const QString folder = QDir(QMCoreBundle::bundle().path()).filePath(QStringLiteral("translations"));
    if (!QDir(folder).exists())
        return 0;
    std::unique_ptr<QTranslator> translator = QMLoadTranslations(folder, QLocale());
    if (!translator)
        return 0;
    // Owned by the application object, which ends it with itself.
    translator->setParent(application);
    QCoreApplication::installTranslator(translator.release());
    return 1;
}

} // namespace

std::unique_ptr<QTranslator> QMLoadTranslations(const QString& folder, const QLocale& locale)
{
    auto translator = std::make_unique<QTranslator>();
    // Qt tries the locale's languages in turn and shortens the names, so for de_CH the file
    // quillmark_de.qm can serve when there is no quillmark_de_CH.qm.
    if (!translator->load(locale, QStringLiteral("quillmark"), QStringLiteral("_"), folder))
        return nullptr;
    return translator;
}

int QMInstallTranslations()
{
    // Translators are installed on the main thread only, before texts are
    // looked up elsewhere; a worker that asks first finds none yet.
    QCoreApplication* application = QCoreApplication::instance();
    if (g_done.load(std::memory_order_acquire) || !application || QThread::currentThread() != application->thread())
        return g_installed;
    std::lock_guard lock(g_installMutex);
    if (!g_done.load(std::memory_order_relaxed)) {
        g_installed = installNow();
        // The release store follows the write of g_installed, so a thread that sees the flag set
        // also reads the final count.
        g_done.store(true, std::memory_order_release);
    }
    return g_installed;
}

QString QMTranslate(const char* context, const QString& key, const QString& comment, const platform::Bundle* tables)
{
    if (key.isEmpty())
        return key;
    QMInstallTranslations();
    const QByteArray source = key.toUtf8();
    const QByteArray disambiguation = comment.toUtf8();
    const QString translated = QCoreApplication::translate(
        context, source.constData(), comment.isEmpty() ? nullptr : disambiguation.constData());
    // Qt returns the source text when no translator has it, so an unchanged text counts as
    // untranslated and the bundle's table is asked.
    if (translated != key)
        return translated;
    return tables ? tables->localizedString(key, key) : key;
}

QString QMMainLocalizedString(const QString& key, const QString& comment)
{
    return QMTranslate(QMMainTranslationContext, key, comment, &platform::Bundle::main());
}

QString QMCoreLocalizedString(const QString& key, const QString& comment)
{
    return QMTranslate(QMCoreTranslationContext, key, comment, &coreBundle());
}

std::optional<QString> preferredLocalizationForKey(const platform::Bundle& bundle, const QString& key)
{
    for (const QString& localization : bundle.preferredLocalizations()) {
        const QString folder = bundle.pathForResource(localization, QStringLiteral("lproj"));
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        // The folder's own "Localizable" table.
        const QString table = QDir(folder).filePath(QStringLiteral("Localizable.plist"));
        if (!QFileInfo::exists(table))
            continue;
        const QMResult<QVariantMap> strings = platform::PropertyList::readDictionaryFile(table);
        if (!strings)
            continue;
        const QVariant value = strings->value(key);
        // Only a text ends the search; an absent key gives an invalid variant and a number another
        // type, and both pass on to the next localization.
        if (value.metaType().id() == QMetaType::QString)
            return value.toString();
    }
    return std::nullopt;
}

QString QMMainLocalizedCount(qint64 count, const QString& one, const QString& other, const QString& comment)
{
    // Any count but 1 takes `other`, 0 and -1 included. The number goes in after the look-up,
    // because the key must still hold "%d" to be found.
    return QMMainLocalizedString(count == 1 ? one : other, comment)
        .replace(QStringLiteral("%d"), QLocale().toString(count));
}

QString QMCoreLocalizedCount(qint64 count, const QString& one, const QString& other, const QString& comment)
{
    return QMCoreLocalizedString(count == 1 ? one : other, comment)
        .replace(QStringLiteral("%d"), QLocale().toString(count));
}
