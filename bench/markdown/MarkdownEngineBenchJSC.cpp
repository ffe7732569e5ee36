// JavaScriptCore through its C API: one global context of its own.
#include "MarkdownEngineBench.h"

#include <JavaScriptCore/JavaScript.h>

namespace {

// Runs scripts and calls in one global context kept for the object's lifetime, so functions
// defined through evaluate can be looked up by name in callWithText. Text crosses as UTF-16 both
// ways. JSStringRefs are released by hand, while JSValueRefs are left to the garbage collector.
JSStringRef makeJSCBenchString(const QString& text)
{
    return JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()), size_t(text.size()));
}

class JavaScriptCoreBenchEngine final : public BenchScriptEngine {
public:
    JavaScriptCoreBenchEngine()
        : m_context(JSGlobalContextCreate(nullptr))
    {
    }
    ~JavaScriptCoreBenchEngine() override { JSGlobalContextRelease(m_context); }

    bool evaluate(const QString& source) override
    {
        JSStringRef script = makeJSCBenchString(source);
        JSValueRef exception = nullptr;
        // The result is ignored because a script may yield any value, undefined included; only a
        // set exception marks failure.
        JSEvaluateScript(m_context, script, nullptr, nullptr, 1, &exception);
        JSStringRelease(script);
        return exception == nullptr;
    }

    QString callWithText(const QString& function, const QString& argument) override
    {
        JSStringRef name = makeJSCBenchString(function);
        JSValueRef exception = nullptr;
        JSValueRef target = JSObjectGetProperty(m_context, JSContextGetGlobalObject(m_context), name, &exception);
        JSStringRelease(name);
        // A missing global reads as undefined without an exception; it is this conversion that
        // throws, and the caller gets an empty string.
        JSObjectRef callable = exception ? nullptr : JSValueToObject(m_context, target, &exception);
        if (!callable || exception)
            return {};
        JSStringRef text = makeJSCBenchString(argument);
        JSValueRef arguments[] = { JSValueMakeString(m_context, text) };
        JSStringRelease(text);
        JSValueRef value = JSObjectCallAsFunction(m_context, callable, nullptr, 1, arguments, &exception);
        if (exception || !JSValueIsString(m_context, value))
            return {};
        JSStringRef resultText = JSValueToStringCopy(m_context, value, nullptr);
        // QString copies the characters here, which has to happen before the release frees their
        // buffer.
        const QString result(reinterpret_cast<const QChar*>(JSStringGetCharactersPtr(resultText)),
            qsizetype(JSStringGetLength(resultText)));
        JSStringRelease(resultText);
        return result;
    }

private:
    JSGlobalContextRef m_context;
};

} // namespace

std::unique_ptr<BenchScriptEngine> makeJavaScriptCoreBenchEngine()
{
    return std::make_unique<JavaScriptCoreBenchEngine>();
}
