// Qt's own JavaScript engine (QJSEngine, from QtQml).
#include "MarkdownEngineBench.h"

#include <QJSEngine>

namespace {

// Keeps one QJSEngine for the object's lifetime, so functions defined through evaluate are found
// again on the global object by callWithText.
class QJSEngineBenchEngine final : public BenchScriptEngine {
public:
    bool evaluate(const QString& source) override { return !m_engine.evaluate(source).isError(); }

    QString callWithText(const QString& function, const QString& argument) override
    {
        const QJSValue value = m_engine.globalObject().property(function).call({ QJSValue(argument) });
        // A thrown Error object comes back as the call's value and is no string, so it gives the
        // empty result.
        return value.isString() ? value.toString() : QString();
    }

private:
    QJSEngine m_engine;
};

} // namespace

std::unique_ptr<BenchScriptEngine> makeQJSEngineBenchEngine()
{
    return std::make_unique<QJSEngineBenchEngine>();
}
