// The markdown parser bridge: loading "remarkable.min.js" into the script engine, rendering HTML
// and parsing markdown into node trees.
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Body/QMScriptEngineLibrary.h"

#include "core/entities/Body/QMMarkdownParserTokenConverter.h"
#include "core/entities/Body/QMMarkdownTokenStream.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/SharedObjects.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <map>

#include <utility>

namespace {

QMError parserError(QMMarkdownParserErrorCode code, const QString& description)
{
    return QMError::withDescription(QMMarkdownParserErrorDomain, code, description);
}

std::mutex& sharedMutex()
{
    // Guards the three shared parser slots and the installed flag. Being local to the function, it
    // exists before the first use from any other static initializer.
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Remarkable>& sharedSlot()
{
    static std::shared_ptr<Remarkable> parser;
    return parser;
}

// What a failed render gives: the markdown as text, line breaks kept as
// the parser would keep them.
QString literalHTML(const QString& markdown)
{
    if (markdown.isEmpty())
        return {};
    // Escaping has to come first: the other way round the inserted break tags would be escaped as
    // well and show up as text. Each line break is kept after its tag, and empty markdown gives an
    // empty string without a paragraph.
    return QStringLiteral("<p>") + markdown.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>\n"))
        + QStringLiteral("</p>\n");
}

std::shared_ptr<Remarkable>& sharedWithCheckboxesSlot()
{
    static std::shared_ptr<Remarkable> parser;
    return parser;
}

std::shared_ptr<Remarkable>& sharedTextOnlySlot()
{
    static std::shared_ptr<Remarkable> parser;
    return parser;
}

// The engine is ES5 with no host objects; the parser script's only use of
// one is a console warning, so a silent console stands in.
const QString consolePolyfill
    = QStringLiteral("if (typeof console === 'undefined') { var console = (function () { var none = function () {};\n"
                     "  return { log: none, info: none, warn: none, error: none, debug: none }; })(); }");

// The parser script is a UMD bundle: run without a module system it puts
// its exports on a global namespace object instead of defining the
// constructor itself, so the constructor is made global here.
const QString exposeConstructor
    = QStringLiteral("if (typeof Remarkable !== 'function' && typeof remarkable === 'object' && remarkable !== null\n"
                     "    && typeof remarkable.Remarkable === 'function') { Remarkable = remarkable.Remarkable; }");

} // namespace

Remarkable::Remarkable()
    : Remarkable(false)
{
}

Remarkable::Remarkable(bool parseCheckboxes)
    : Remarkable(parseCheckboxes, QMCoreBundle::bundle())
{
}

Remarkable::Remarkable(bool parseCheckboxes, const platform::Bundle& bundle)
    : Remarkable(parseCheckboxes, bundle, true)
{
}

Remarkable::Remarkable(bool parseCheckboxes, const platform::Bundle& bundle, bool rawHTML)
    : m_parseCheckboxes(parseCheckboxes)
    , m_rawHTML(rawHTML)
{
    // The other constructors end up here. Failure does not throw: the error is kept for
    // loadError() and the context is dropped, so a null m_context is what render(), parse() and
    // the others test for an unusable parser.
    load(bundle);
    if (m_loadError) {
        QMLogError("The markdown parser could not be loaded: %@", m_loadError->description());
        m_context.reset();
    }
}

Remarkable::~Remarkable() = default;

QMResult<QString> Remarkable::loadScript(const platform::Bundle& bundle, const QString& name)
{
    // A missing resource and an unreadable file give the same error code and differ in the
    // description. The contents are read as UTF-8.
    const QString path = bundle.pathForResource(name, QStringLiteral(".js"));
    if (path.isEmpty())
        return parserError(QMMarkdownParserScriptMissing,
            QStringLiteral("The script resource \"%1.js\" is missing from %2").arg(name, bundle.path()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return parserError(QMMarkdownParserScriptMissing,
            QStringLiteral("The script resource %1 cannot be read: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

void Remarkable::load(const platform::Bundle& bundle)
{
    m_context = std::make_unique<MarkdownScriptContext>(QStringLiteral("Remarkable JSContext"));
    if (!m_context->isValid()) {
        m_loadError
            = parserError(QMMarkdownParserEngineUnavailable, QStringLiteral("The script engine could not be created"));
        return;
    }
    // Loading evaluates the whole parser script; give it room beyond a
    // single run's budget.
    const RunLimits runLimits = m_context->limits();
    // A single-run limit of 2 seconds, for example, becomes 8 while loading. The early returns
    // below leave the raised limit in place, which does no harm because the constructor then
    // discards the context.
    m_context->setLimits({ runLimits.time * 4 });

    // Runs the sources in order and stops at the first failure, leaving its message in
    // m_loadError. Later sources build on earlier ones, so going on would only hide the real
    // cause.
    const auto evaluateAll = [&](const QStringList& sources) -> bool {
        for (const QString& source : sources) {
            QString error;
            if (!m_context->evaluate(source, &error)) {
                m_loadError = parserError(QMMarkdownParserScriptFailed, QStringLiteral("Script failed: %1").arg(error));
                return false;
            }
        }
        return true;
    };

    const QMResult<QString> parserScript = loadScript(bundle, QStringLiteral("remarkable.min"));
    if (!parserScript) {
        m_loadError = parserScript.error();
        return;
    }
    // The order matters. The console must exist before the parser script runs, and the constructor
    // must be global before it is called. The check then turns a missing instance into a load
    // error, and the rule switches need that instance. Single line breaks are rendered as breaks,
    // which literalHTML() imitates.
    if (!evaluateAll({ consolePolyfill, *parserScript, exposeConstructor,
            QStringLiteral("var remarkable = new Remarkable({ html: %1, breaks: true, linkify: true });")
                .arg(m_rawHTML ? QStringLiteral("true") : QStringLiteral("false")),
            QStringLiteral("if (typeof remarkable !== 'object' || remarkable === null) "
                           "throw new Error('the parser constructor gave no value');"),
            QStringLiteral("remarkable.block.ruler.enable(['footnote']);"),
            QStringLiteral("remarkable.inline.ruler.enable(['mark']);"),
            QStringLiteral("remarkable.inline.validateLink = function(x) { return true }"),
            MarkdownTokenStream::script() }))
        return;

    if (m_parseCheckboxes) {
        // Defines the global under its name beforehand, so the call below finds a function even if
        // the plugin script sets none; it then does nothing. The plugin is installed into the
        // instance made above, so this block cannot move before it.
        if (!evaluateAll({ QStringLiteral("var installRemarkableChecklistPluginGlobalFunc = function(r) {};") }))
            return;
        const QMResult<QString> plugin = loadScript(bundle, QStringLiteral("remarkable-task-checkbox"));
        if (!plugin) {
            m_loadError = plugin.error();
            return;
        }
        if (!evaluateAll({ *plugin, QStringLiteral("installRemarkableChecklistPluginGlobalFunc(remarkable);") }))
            return;
    }
    // Loading is complete, so single runs get their normal limit back. callScript() takes this
    // value as the upper bound for each run.
    m_context->setLimits(runLimits);
}

namespace {

bool& parsersInstalled()
{
    // False until setSharedParsersInstalled(true). Read and written with sharedMutex() held.
    static bool installed = false;
    return installed;
}

// Called with the shared lock held. The installed slot, made now when the
// parsers are installed; else the report and a fallback of the process.
std::shared_ptr<Remarkable> installedOrFallback(
    std::shared_ptr<Remarkable>& slot, const char* accessor, const std::function<std::shared_ptr<Remarkable>()>& make)
{
    // A parser placed by one of the setters is used even when the parsers are not installed.
    // Otherwise make() runs under the shared lock: other accessors wait while the scripts load,
    // and constructing a parser must not call a shared accessor, which would lock the same mutex
    // again.
    if (slot)
        return slot;
    if (parsersInstalled()) {
        slot = make();
        return slot;
    }
    // Reported on each request that gets this far, including those answered by a fallback made
    // earlier.
    platform::sharedObjectMissing(accessor);
    // Ended with the process's statics, as the script engine's threads must be.
    static std::mutex fallbackMutex;
    static std::map<QString, std::shared_ptr<Remarkable>> fallbacks;
    std::lock_guard lock(fallbackMutex);
    // The accessor's name is the key, so the plain, checkbox and text-only parsers keep separate
    // fallbacks. A fallback is not put into the slot: once the parsers are installed, the next
    // request makes a fresh one.
    std::shared_ptr<Remarkable>& fallback = fallbacks[QString::fromLatin1(accessor)];
    if (!fallback)
        fallback = make();
    return fallback;
}

} // namespace

void Remarkable::setSharedParsersInstalled(bool installed)
{
    std::lock_guard lock(sharedMutex());
    // Installing just sets the flag; each parser is made when first asked for. Uninstalling
    // empties the slots, but a caller that still holds a parser keeps it alive. Fallbacks are not
    // touched.
    parsersInstalled() = installed;
    if (!installed) {
        sharedSlot().reset();
        sharedWithCheckboxesSlot().reset();
        sharedTextOnlySlot().reset();
    }
}

std::shared_ptr<Remarkable> Remarkable::shared()
{
    std::lock_guard lock(sharedMutex());
    return installedOrFallback(sharedSlot(), "Remarkable::shared()", [] { return std::make_shared<Remarkable>(); });
}

void Remarkable::setShared(std::shared_ptr<Remarkable> parser)
{
    std::lock_guard lock(sharedMutex());
    // Null empties the slot, so the next shared() makes a parser again or turns to the fallback.
    // The other two setters work the same way.
    sharedSlot() = std::move(parser);
}

std::shared_ptr<Remarkable> Remarkable::sharedWithCheckboxParsing()
{
    std::lock_guard lock(sharedMutex());
    return installedOrFallback(sharedWithCheckboxesSlot(), "Remarkable::sharedWithCheckboxParsing()",
        [] { return std::make_shared<Remarkable>(true); });
}

std::shared_ptr<Remarkable> Remarkable::sharedTextOnly()
{
    std::lock_guard lock(sharedMutex());
    // The last argument turns the parser's html option off, which the other two shared parsers
    // leave on.
    return installedOrFallback(sharedTextOnlySlot(), "Remarkable::sharedTextOnly()",
        [] { return std::make_shared<Remarkable>(false, QMCoreBundle::bundle(), false); });
}

void Remarkable::setSharedTextOnly(std::shared_ptr<Remarkable> parser)
{
    std::lock_guard lock(sharedMutex());
    sharedTextOnlySlot() = std::move(parser);
}

void Remarkable::setSharedWithCheckboxParsing(std::shared_ptr<Remarkable> parser)
{
    std::lock_guard lock(sharedMutex());
    sharedWithCheckboxesSlot() = std::move(parser);
}

bool Remarkable::scriptEngineLoaded()
{
    return QMScriptEngineLibrary::wasAskedFor();
}

bool Remarkable::scriptEngineLoadedOnMainThread()
{
    return QMScriptEngineLibrary::wasAskedForOnMainThread();
}

std::optional<QMError> Remarkable::loadError() const
{
    std::lock_guard lock(m_mutex);
    // Holds a value exactly when loading failed, and does not change after construction. Failures
    // of single runs are not recorded here.
    return m_loadError;
}

QString Remarkable::render(const QString& markdown)
{
    QVariant html;
    {
        std::lock_guard lock(m_mutex);
        if (!m_context) {
            // The flag is shared with parseTokens() and parse(), so an unusable parser is logged
            // once per instance, whichever of them is called first.
            if (!std::exchange(m_loggedUnavailable, true))
                QMLogError("The markdown parser is unavailable; rendering markdown as plain text.");
            return literalHTML(markdown);
        }
        html = callScript(QStringLiteral("remarkable"), QStringLiteral("render"), markdown, false, false);
    }
    // An invalid value means that the run failed. An empty string is a valid result and is
    // returned as it is.
    if (html.isValid())
        return html.toString();
    // The length only: entry text stays out of the log.
    QMLogError("Rendering markdown failed; showing its %lld characters as plain text.",
        static_cast<long long>(markdown.size()));
    return literalHTML(markdown);
}

// Gives the raw tokens through JSON. Unlike parse() it has no plain-text substitute: an unusable
// parser or a failed run gives an invalid value, which the caller has to test for.
QVariant Remarkable::parseTokens(const QString& markdown)
{
    std::lock_guard lock(m_mutex);
    if (!m_context) {
        if (!std::exchange(m_loggedUnavailable, true))
            QMLogError("The markdown parser is unavailable; parsing gives markdown as plain text.");
        return {};
    }
    return callScript(QStringLiteral("remarkable"), QStringLiteral("parse"), markdown, true, true);
}

QList<MarkdownNode> Remarkable::parse(const QString& markdown)
{
    QVariant stream;
    {
        std::lock_guard lock(m_mutex);
        if (!m_context) {
            if (!std::exchange(m_loggedUnavailable, true))
                QMLogError("The markdown parser is unavailable; parsing gives markdown as plain text.");
            return literalNodes(markdown);
        }
        // The tokens come back in their compact text form: through JSON
        // text and QVariant records they cost several times the parse.
        stream = callScript(QStringLiteral("quillmarkTokenStream"), QStringLiteral("parse"), markdown, true, false);
    }
    // The lock is already released, so other threads can use the engine while the stream is turned
    // into nodes. A stream that cannot be converted is handled like a failed run and ends in the
    // literal nodes.
    if (stream.isValid()) {
        if (std::optional<QList<MarkdownNode>> nodes = MarkdownTokenConverter::nodesFromStream(stream.toString()))
            return std::move(*nodes);
    }
    // An unavailable parser has said so once already.
    if (!markdown.isEmpty() && isAvailable())
        QMLogError("Parsing markdown failed; showing its %lld characters as plain text.",
            static_cast<long long>(markdown.size()));
    return literalNodes(markdown);
}

// The counterpart of literalHTML() for nodes: one paragraph with a single text node holding the
// whole markdown, line breaks included. Empty markdown gives no nodes.
QList<MarkdownNode> Remarkable::literalNodes(const QString& markdown)
{
    if (markdown.isEmpty())
        return {};
    return { MarkdownNode::container(
        MarkdownNode::Kind::paragraph, { MarkdownNode::textual(MarkdownNode::Kind::text, markdown) }) };
}

std::chrono::milliseconds Remarkable::runTimeForLength(qsizetype length, RunLimits limits)
{
    const std::chrono::milliseconds forLength
        = std::chrono::seconds(1) + std::chrono::milliseconds(std::max<qsizetype>(length, 0) / 1000);
    return std::min(limits.time, forLength);
}

QVariant Remarkable::callScript(
    const QString& object, const QString& method, const QString& markdown, bool withEnvironment, bool asJSON)
{
    // Callers hold m_mutex and have checked m_context, which is used here without a test. An
    // invalid result stands for every kind of failure.
    const RunLimits limits = m_context->limits();
    const std::chrono::milliseconds bound = runTimeForLength(markdown.size(), limits);
    // Text that ran out of time under the same or a longer bound would do so again, so it fails at
    // once, whichever script method is asked for. If 500,000 characters timed out at 1200 ms and
    // the limit is then raised to 3000 ms, the new bound is 1500 ms and the text is tried again.
    const auto timedOutBefore = [&](const TimedOutRun& run) { return run.bound >= bound && run.markdown == markdown; };
    if (std::any_of(m_timedOut.cbegin(), m_timedOut.cend(), timedOutBefore))
        return {};
    m_context->setLimits({ bound });
    const auto start = std::chrono::steady_clock::now();
    QVariant result = m_context->call(object, method, markdown, withEnvironment, asJSON);
    // Put back straight after the call. Otherwise the bound of a short text would remain as the
    // limit and cut the time of longer ones that follow.
    m_context->setLimits(limits);
    // A failure that comes back before the bound, such as a script error, is not remembered and
    // will be tried again. The steady clock keeps changes of the system time out of the
    // measurement.
    if (!result.isValid() && std::chrono::steady_clock::now() - start >= bound) {
        constexpr std::size_t kept = 8;
        // At most eight texts are kept. The oldest goes before the new one is added, which also
        // limits the comparisons made at the start of each call.
        if (m_timedOut.size() == kept)
            m_timedOut.pop_front();
        m_timedOut.push_back({ markdown, bound });
    }
    return result;
}

Remarkable::RunLimits Remarkable::runLimits() const
{
    std::lock_guard lock(m_mutex);
    // Without a context this gives default limits, not ones that were set earlier.
    return m_context ? m_context->limits() : RunLimits {};
}

void Remarkable::setRunLimits(RunLimits limits)
{
    std::lock_guard lock(m_mutex);
    // Ignored when the parser failed to load. The lock makes a change wait for a run in progress,
    // so it applies from the next run on.
    if (m_context)
        m_context->setLimits(limits);
}
