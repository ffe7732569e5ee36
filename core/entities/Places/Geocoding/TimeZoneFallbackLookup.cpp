// The shared lookup running "tz-lookup/tz.js" in its own script context: loading it on first use
// and zone names.
#include "core/entities/Places/Geocoding/TimeZoneFallbackLookup.h"

#include "core/entities/Body/QMMarkdownParserScriptContext.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

#include <QFile>

namespace {

// The script defines the global function tzlookup(latitude, longitude); the
// context calls methods of global objects with one text argument, so a
// small object takes "latitude longitude" and calls it.
const QString zoneLookupBridge = QStringLiteral(
    "if (typeof tzlookup !== 'function') throw new Error('the time zone script defines no tzlookup function');\n"
    "var qmTimeZoneLookup = { zoneAt: function (text) {\n"
    "  var parts = text.split(' ');\n"
    "  return String(tzlookup(Number(parts[0]), Number(parts[1])));\n"
    "} };");

} // namespace

TimeZoneFallbackLookup::TimeZoneFallbackLookup(const platform::Bundle& bundle)
    : m_bundle(bundle)
{
}

TimeZoneFallbackLookup::~TimeZoneFallbackLookup() = default;

TimeZoneFallbackLookup& TimeZoneFallbackLookup::shared()
{
    static TimeZoneFallbackLookup lookup(QMCoreBundle::bundle());
    return lookup;
}

bool TimeZoneFallbackLookup::isAvailable()
{
    std::lock_guard guard(m_mutex);
    return loadLocked();
}

bool TimeZoneFallbackLookup::loadLocked()
{
    if (m_loadTried)
        return m_context != nullptr;
    m_loadTried = true;

    const QString path
        = m_bundle.pathForResource(QStringLiteral("tz"), QStringLiteral("js"), QStringLiteral("tz-lookup"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        QMLogError("The time zone tables (tz-lookup/tz.js) are missing from %@; places get no fallback time zone. "
                   "Run scripts/fetch-npm-resources.sh before building.",
            m_bundle.path());
        return false;
    }
    auto context = std::make_unique<MarkdownScriptContext>(QStringLiteral("Time zone lookup JSContext"));
    QString error;
    if (!context->isValid())
        error = QStringLiteral("the script engine could not be created");
    else if (!context->evaluate(QString::fromUtf8(file.readAll()), &error)
        || !context->evaluate(zoneLookupBridge, &error))
        error = error.isEmpty() ? QStringLiteral("the script failed") : error;
    if (!error.isEmpty()) {
        QMLogError("The time zone tables could not be loaded from %@: %@", path, error);
        return false;
    }
    m_context = std::move(context);
    return true;
}

std::optional<QString> TimeZoneFallbackLookup::zoneNameAt(double latitude, double longitude)
{
    std::lock_guard guard(m_mutex);
    if (!loadLocked())
        return std::nullopt;
    // Seventeen significant digits: the script reads back the same doubles.
    const QString argument
        = QString::number(latitude, 'g', 17) + QLatin1Char(' ') + QString::number(longitude, 'g', 17);
    const QVariant answer
        = m_context->call(QStringLiteral("qmTimeZoneLookup"), QStringLiteral("zoneAt"), argument, false, false);
    const QString name = answer.toString();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
