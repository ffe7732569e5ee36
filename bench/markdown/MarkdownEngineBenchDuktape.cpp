// Duktape, the engine the core's parser used before: one plain heap, strings as
// CESU-8 (the benchmark inputs hold BMP characters only, where CESU-8 and
// UTF-8 agree).
#include "MarkdownEngineBench.h"

#include <duktape.h>

namespace {

// Runs scripts and calls on one Duktape heap that lives as long as the object, so globals defined
// through evaluate are there for later callWithText calls. Text crosses as UTF-8 with explicit
// lengths, and both methods leave the value stack at the height they found it.
class DuktapeBenchEngine final : public BenchScriptEngine {
public:
    DuktapeBenchEngine()
        : m_context(duk_create_heap_default())
    {
    }
    ~DuktapeBenchEngine() override { duk_destroy_heap(m_context); }

    bool evaluate(const QString& source) override
    {
        const QByteArray bytes = source.toUtf8();
        const bool ok = duk_peval_lstring(m_context, bytes.constData(), duk_size_t(bytes.size())) == 0;
        // The protected eval leaves one value, the result or the error, so a single pop serves
        // both outcomes.
        duk_pop(m_context);
        return ok;
    }

    QString callWithText(const QString& function, const QString& argument) override
    {
        const QByteArray name = function.toUtf8();
        const QByteArray bytes = argument.toUtf8();
        duk_get_global_lstring(m_context, name.constData(), duk_size_t(name.size()));
        duk_push_lstring(m_context, bytes.constData(), duk_size_t(bytes.size()));
        QString result;
        if (duk_pcall(m_context, 1) == DUK_EXEC_SUCCESS && duk_is_string(m_context, -1)) {
            duk_size_t length = 0;
            const char* text = duk_get_lstring(m_context, -1, &length);
            // The pointer belongs to the string on the value stack, so the text is copied before
            // the pop below.
            result = QString::fromUtf8(text, qsizetype(length));
        }
        duk_pop(m_context);
        return result;
    }

private:
    duk_context* m_context;
};

} // namespace

std::unique_ptr<BenchScriptEngine> makeDuktapeBenchEngine()
{
    return std::make_unique<DuktapeBenchEngine>();
}
