#pragma once
// The script engine's C functions, taken from its library when a markdown
// parser first needs them: the engine is a large library, and most processes
// (the command-line tool among them) never run a script.

#include <JavaScriptCore/JavaScript.h>

// The engine's watchdog. The library exports it, but the development
// package does not install the header that declares it
// (JSContextRefPrivate.h); it has kept this signature since it appeared.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* userData);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(
    JSContextGroupRef group, double limit, JSShouldTerminateCallback callback, void* userData);
}

#define QM_SCRIPT_ENGINE_FUNCTIONS(X)                                                                                  \
    X(JSStringCreateWithCharacters)                                                                                    \
    X(JSStringRelease)                                                                                                 \
    X(JSStringGetCharactersPtr)                                                                                        \
    X(JSStringGetLength)                                                                                               \
    X(JSContextGroupCreate)                                                                                            \
    X(JSContextGroupRelease)                                                                                           \
    X(JSContextGroupSetExecutionTimeLimit)                                                                             \
    X(JSGlobalContextCreateInGroup)                                                                                    \
    X(JSGlobalContextSetName)                                                                                          \
    X(JSGlobalContextRelease)                                                                                          \
    X(JSContextGetGlobalObject)                                                                                        \
    X(JSEvaluateScript)                                                                                                \
    X(JSObjectGetProperty)                                                                                             \
    X(JSObjectIsFunction)                                                                                              \
    X(JSObjectCallAsFunction)                                                                                          \
    X(JSObjectMake)                                                                                                    \
    X(JSValueIsObject)                                                                                                 \
    X(JSValueIsString)                                                                                                 \
    X(JSValueToObject)                                                                                                 \
    X(JSValueToStringCopy)                                                                                             \
    X(JSValueMakeString)                                                                                               \
    X(JSValueCreateJSONString)

struct QMScriptEngineLibrary {
#define QM_SCRIPT_ENGINE_MEMBER(name) decltype(&::name) name = nullptr;
    QM_SCRIPT_ENGINE_FUNCTIONS(QM_SCRIPT_ENGINE_MEMBER)
#undef QM_SCRIPT_ENGINE_MEMBER

    // The functions, loaded once per process; null when the library or one
    // of its functions is missing (then no script context can be made).
    static const QMScriptEngineLibrary* shared();
    // Whether shared() was asked for in this process (the library opened),
    // and whether on the main thread.
    static bool wasAskedFor();
    static bool wasAskedForOnMainThread();
};
