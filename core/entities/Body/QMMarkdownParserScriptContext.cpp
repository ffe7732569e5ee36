// A script context in its own engine instance: creation, validity, and evaluations and calls
// bounded by the watchdog's time limit.
#include "core/entities/Body/QMMarkdownParserScriptContext.h"

#include "core/entities/Body/QMScriptEngineLibrary.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// Only reached once a context exists, which needs the library loaded.
const QMScriptEngineLibrary& scriptEngine()
{
    // Dereferences without a check, so the constructor tests shared() itself before its first call
    // here, and the other callers run only on a context that constructor managed to create.
    return *QMScriptEngineLibrary::shared();
}

// Engine strings are UTF-16, like QString, so text crosses unchanged.
class ScriptEngineString {
public:
    // The engine copies the characters, so `text` may die right after construction. The length is
    // passed explicitly, so a zero character inside the text does not cut it short.
    explicit ScriptEngineString(const QString& text)
        : m_string(scriptEngine().JSStringCreateWithCharacters(
            reinterpret_cast<const JSChar*>(text.utf16()), size_t(text.size())))
    {
    }
    // Takes over the caller's reference without retaining it, which fits the engine's Create and
    // Copy functions. Null is allowed, since those functions give it on failure, and then reads as
    // an empty text.
    explicit ScriptEngineString(JSStringRef adopted)
        : m_string(adopted)
    {
    }
    ~ScriptEngineString()
    {
        if (m_string)
            scriptEngine().JSStringRelease(m_string);
    }
    // A copy would release the same engine string twice.
    ScriptEngineString(const ScriptEngineString&) = delete;
    ScriptEngineString& operator=(const ScriptEngineString&) = delete;

    JSStringRef get() const { return m_string; }
    bool isNull() const { return m_string == nullptr; }
    QString toQString() const
    {
        if (!m_string)
            return {};
        // Copies out of the engine's buffer, so the result outlives this wrapper; callers convert
        // straight from temporaries.
        return QString(reinterpret_cast<const QChar*>(scriptEngine().JSStringGetCharactersPtr(m_string)),
            qsizetype(scriptEngine().JSStringGetLength(m_string)));
    }

private:
    JSStringRef m_string;
};

void writeMarkdownScriptError(const QString& description)
{
    // Built as one buffer and written by its size, so the line goes out in a single call and a
    // zero byte in the description does not end it early.
    const QByteArray line = QByteArrayLiteral("JS Error: ") + description.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

const QString timeLimitFailure = QStringLiteral("the script run exceeded its time limit");

} // namespace

// The watchdog keeps this struct's address as its user data, so it must stay put for as long as
// the group lives. Holding it behind the context's unique_ptr ensures that.
struct MarkdownScriptContext::Engine {
    JSContextGroupRef group = nullptr;
    JSGlobalContextRef context = nullptr;
    // The limit set on the group; none before the first run.
    std::optional<std::chrono::milliseconds> armedLimit;
    // Set by the watchdog (on the thread of the run) when it ends a run.
    std::atomic<bool> timedOut = false;

    static bool terminateRun(JSContextRef, void* userData)
    {
        static_cast<Engine*>(userData)->timedOut = true;
        // True tells the engine to end the run; false would let it go on.
        return true;
    }

    // Arms the watchdog for one run; a limit already spent fails the run
    // before it starts.
    std::optional<QString> beginRun(std::chrono::milliseconds limit)
    {
        if (limit.count() <= 0)
            return timeLimitFailure;
        // The limit stays set on the group between runs, so it is passed again only when it
        // differs from the last one. The engine takes seconds: 1500 ms goes in as 1.5.
        if (armedLimit != limit) {
            scriptEngine().JSContextGroupSetExecutionTimeLimit(
                group, std::chrono::duration<double>(limit).count(), &terminateRun, this);
            armedLimit = limit;
        }
        // Must be cleared before each run, as describe() looks at this flag first: a stale one
        // would report the next ordinary exception as a time-out.
        timedOut = false;
        return std::nullopt;
    }

    QString describe(JSValueRef exception)
    {
        if (timedOut)
            return timeLimitFailure;
        // Converting the exception to text can run script and throw in turn. That second exception
        // is dropped, the string comes back null and so empty, and the fixed sentence below stands
        // in.
        const QString text
            = ScriptEngineString(scriptEngine().JSValueToStringCopy(context, exception, nullptr)).toQString();
        return text.isEmpty() ? QStringLiteral("the script threw an exception without a description") : text;
    }
};

MarkdownScriptContext::MarkdownScriptContext(QString name)
    : m_name(std::move(name))
    , m_engine(std::make_unique<Engine>())
{
    // Each early return leaves `context` null, which is what isValid() tests; evaluate() and
    // call() then give up before they touch the engine.
    if (!QMScriptEngineLibrary::shared())
        return;
    m_engine->group = scriptEngine().JSContextGroupCreate();
    if (!m_engine->group)
        return;
    m_engine->context = scriptEngine().JSGlobalContextCreateInGroup(m_engine->group, nullptr);
    if (m_engine->context)
        scriptEngine().JSGlobalContextSetName(m_engine->context, ScriptEngineString(m_name).get());
}

MarkdownScriptContext::~MarkdownScriptContext()
{
    // Released in the reverse order of creation, the context before the group it belongs to.
    // Either may be null after a constructor that stopped early.
    if (m_engine->context)
        scriptEngine().JSGlobalContextRelease(m_engine->context);
    if (m_engine->group)
        scriptEngine().JSContextGroupRelease(m_engine->group);
}

bool MarkdownScriptContext::isValid() const
{
    return m_engine->context != nullptr;
}

bool MarkdownScriptContext::evaluate(const QString& source, QString* error)
{
    // An invalid context fails silently: no line is written and `error` keeps what the caller had
    // in it.
    if (!isValid())
        return false;
    std::optional<QString> failure = m_engine->beginRun(m_limits.time);
    if (!failure) {
        JSValueRef exception = nullptr;
        scriptEngine().JSEvaluateScript(
            m_engine->context, ScriptEngineString(source).get(), nullptr, nullptr, 1, &exception);
        if (exception)
            failure = m_engine->describe(exception);
    }
    if (!failure)
        return true;
    writeMarkdownScriptError(*failure);
    if (error)
        *error = *failure;
    return false;
}

// Looks up the object, then its method, calls it and converts the result. Each step runs only
// while there is neither a `failure` nor an `exception`, so the first problem skips the rest and
// is reported once at the end.
QVariant MarkdownScriptContext::call(
    const QString& object, const QString& method, const QString& argument, bool withEnvironment, bool asJSON)
{
    if (!isValid())
        return {};
    JSGlobalContextRef context = m_engine->context;
    std::optional<QString> failure = m_engine->beginRun(m_limits.time);
    JSValueRef exception = nullptr;
    QVariant result;

    JSObjectRef target = nullptr;
    if (!failure) {
        // Reads a property of the global object, so a script has to declare `object` with `var` or
        // as a function; a top-level `let` or `const` is not found this way.
        const JSValueRef value = scriptEngine().JSObjectGetProperty(
            context, scriptEngine().JSContextGetGlobalObject(context), ScriptEngineString(object).get(), &exception);
        if (!exception && !scriptEngine().JSValueIsObject(context, value))
            failure = object + QStringLiteral(" is not an object");
        else if (!exception)
            target = scriptEngine().JSValueToObject(context, value, &exception);
    }
    JSObjectRef function = nullptr;
    if (!failure && !exception) {
        const JSValueRef value
            = scriptEngine().JSObjectGetProperty(context, target, ScriptEngineString(method).get(), &exception);
        if (!exception
            && (!scriptEngine().JSValueIsObject(context, value)
                || !scriptEngine().JSObjectIsFunction(
                    context, function = scriptEngine().JSValueToObject(context, value, &exception))))
            failure = object + QLatin1Char('.') + method + QStringLiteral(" is not a function");
    }
    JSValueRef returned = nullptr;
    if (!failure && !exception) {
        const ScriptEngineString text(argument);
        const JSValueRef arguments[] = { scriptEngine().JSValueMakeString(context, text.get()),
            scriptEngine().JSObjectMake(context, nullptr, nullptr) };
        // `target` is passed as `this`, so the method can reach its own object. The empty object
        // is made in either case, and the count of 1 or 2 decides whether the method sees it.
        returned = scriptEngine().JSObjectCallAsFunction(
            context, function, target, withEnvironment ? 2 : 1, arguments, &exception);
    }
    if (!failure && !exception) {
        if (asJSON) {
            // JSON gives nothing for undefined and functions: an empty text.
            const ScriptEngineString json(scriptEngine().JSValueCreateJSONString(context, returned, 0, &exception));
            if (!exception) {
                const QString string = json.toQString();
                const QMResult<nlohmann::json> parsed = qm_ParseJSON(string.toUtf8());
                const QMResult<QVariant> plain
                    = parsed && parsed->is_structured() ? qm_VariantFromJSON(*parsed) : QMResult<QVariant>(QMError());
                // A top-level value that is neither a list nor a record is
                // kept as its JSON text, which readers treat as unusable.
                result = plain ? *plain : QVariant(string);
            }
        } else if (scriptEngine().JSValueIsString(context, returned)) {
            // Without `asJSON` nothing is coerced: a number or an object is a failure, not its
            // string form.
            result = ScriptEngineString(scriptEngine().JSValueToStringCopy(context, returned, &exception)).toQString();
        } else {
            failure = object + QLatin1Char('.') + method + QStringLiteral(" did not return text");
        }
    }
    // An exception is turned into text only when no step has set its own message.
    if (!failure && exception)
        failure = m_engine->describe(exception);
    if (!failure)
        return result;
    writeMarkdownScriptError(*failure);
    return {};
}
