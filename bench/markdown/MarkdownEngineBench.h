#pragma once
// The markdown engine benchmark's view of a JavaScript engine: load the
// parser script, then run it. One adapter per engine, each in its own file,
// so only that file includes the engine's headers.

#include <QString>

#include <memory>

class BenchScriptEngine {
public:
    virtual ~BenchScriptEngine() = default;
    // Evaluates `source` as global code; false when it threw.
    virtual bool evaluate(const QString& source) = 0;
    // Calls the global function `function` with one text argument and
    // answers its text result; empty when the call threw.
    virtual QString callWithText(const QString& function, const QString& argument) = 0;
};

std::unique_ptr<BenchScriptEngine> makeJavaScriptCoreBenchEngine();
#ifdef QM_BENCH_HAVE_DUKTAPE
std::unique_ptr<BenchScriptEngine> makeDuktapeBenchEngine();
#endif
#ifdef QM_BENCH_HAVE_QJSENGINE
std::unique_ptr<BenchScriptEngine> makeQJSEngineBenchEngine();
#endif
