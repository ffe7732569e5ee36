/*
 * Runs script source in an embedded Duktape heap and turns the results into Qt values. Text enters
 * the engine through toCESU8 and leaves it through fromCESU8. The engine takes its memory through
 * the Heap callbacks, and evaluate and call arm that Heap with a RunGuard, which is how the limits
 * reach a running script. Globals stay in the heap between calls, so the object that call names
 * must already exist, for instance from an earlier evaluate.
 */
#include "QMCore/Body/QMMarkdownParserScriptContext.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <duktape.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The engine stores text as CESU-8 (UTF-16 code units, each encoded like a
// code point), so strings cross the boundary in that form; QString's UTF-8
// codec would mangle the surrogate pairs the engine produces itself.
QByteArray toCESU8(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() + text.size() / 2);
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit < 0x80) {
            bytes.append(char(unit));
        } else if (unit < 0x800) {
            bytes.append(char(0xC0 | (unit >> 6)));
            bytes.append(char(0x80 | (unit & 0x3F)));
        } else {
            // Surrogate halves take this branch one at a time, which is what makes the result
            // CESU-8: U+1F600 is the units D83D DE00 and becomes ED A0 BD ED B8 80, six bytes
            // instead of UTF-8's four.
            bytes.append(char(0xE0 | (unit >> 12)));
            bytes.append(char(0x80 | ((unit >> 6) & 0x3F)));
            bytes.append(char(0x80 | (unit & 0x3F)));
        }
    }
    return bytes;
}

// Reads CESU-8 and also plain 4-byte UTF-8 (which the engine passes through
// unchanged); malformed bytes become U+FFFD.
QString fromCESU8(const char* data, std::size_t length)
{
    QString text;
    // Enough for any input, since no branch appends more units than the bytes it consumes.
    text.reserve(qsizetype(length));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    // Checks the bound before reading, so a sequence cut off by the end of the data counts as
    // malformed.
    const auto continuation = [&](std::size_t at) { return at < length && (bytes[at] & 0xC0) == 0x80; };
    while (i < length) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            text.append(QChar(lead));
            i += 1;
        } else if ((lead & 0xE0) == 0xC0 && continuation(i + 1)) {
            text.append(QChar(char16_t(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F))));
            i += 2;
        } else if ((lead & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
            // A surrogate half is appended as it comes; when its partner follows, the two form a
            // pair again in the QString.
            text.append(QChar(char16_t(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F))));
            i += 3;
        } else if ((lead & 0xF8) == 0xF0 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            const char32_t codePoint = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12)
                                       | ((bytes[i + 2] & 0x3F) << 6) | (bytes[i + 3] & 0x3F);
            // Four bytes can also spell values outside this range, such as F4 90 80 80 for
            // 0x110000; those give one U+FFFD for the whole sequence.
            if (codePoint >= 0x10000 && codePoint <= 0x10FFFF) {
                text.append(QChar::highSurrogate(codePoint));
                text.append(QChar::lowSurrogate(codePoint));
            } else {
                text.append(QChar::ReplacementCharacter);
            }
            i += 4;
        } else {
            text.append(QChar::ReplacementCharacter);
            i += 1;
        }
    }
    return text;
}

void writeScriptError(const QString& description)
{
    const QByteArray line = QByteArrayLiteral("JS Error: ") + description.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

// Every block carries its size in a header so the heap can account for
// what it holds; while a run is armed, allocation fails once the run has
// used its budget or passed its deadline, and keeps failing until the run
// ends so the script cannot catch the error and carry on.
struct MarkdownScriptContext::Heap {
    // The engine's pointer starts this far into the malloc block. The larger of the two sizes
    // leaves room for the count and keeps the alignment, for example 16 bytes where max_align_t
    // needs 16 and size_t takes 8.
    static constexpr std::size_t headerSize = alignof(std::max_align_t) > sizeof(std::size_t)
                                                  ? alignof(std::max_align_t)
                                                  : sizeof(std::size_t);

    duk_context* context = nullptr;
    std::size_t allocated = 0;
    bool armed = false;
    bool exceeded = false;
    std::size_t ceiling = 0;
    std::chrono::steady_clock::time_point deadline;

    // Outside a run nothing is refused, so creating the heap, setting globals and collecting
    // garbage are not limited. Duktape answers a failed allocation with a garbage collection and
    // another try; because `exceeded` stays set, that retry fails too, even if memory was freed.
    bool refuses(std::size_t growth)
    {
        if (!armed)
            return false;
        if (!exceeded && (allocated + growth > ceiling || std::chrono::steady_clock::now() > deadline))
            exceeded = true;
        return exceeded;
    }

    static void* allocate(void* userData, duk_size_t size)
    {
        auto* heap = static_cast<Heap*>(userData);
        if (size == 0 || heap->refuses(size))
            return nullptr;
        auto* block = static_cast<unsigned char*>(std::malloc(headerSize + size));
        if (!block)
            return nullptr;
        std::memcpy(block, &size, sizeof(std::size_t));
        heap->allocated += size;
        return block + headerSize;
    }

    static void* reallocate(void* userData, void* pointer, duk_size_t size)
    {
        auto* heap = static_cast<Heap*>(userData);
        if (!pointer)
            return allocate(userData, size);
        // Handled before realloc, whose result for size zero differs between platforms.
        if (size == 0) {
            release(userData, pointer);
            return nullptr;
        }
        unsigned char* block = static_cast<unsigned char*>(pointer) - headerSize;
        std::size_t oldSize = 0;
        std::memcpy(&oldSize, block, sizeof(std::size_t));
        // Only growth is charged: going from 100 to 150 bytes asks for 50, and a shrink passes
        // even after the limit was hit. After a refusal the old block stays valid and counted, as
        // the engine expects of a failed reallocation.
        if (size > oldSize && heap->refuses(size - oldSize))
            return nullptr;
        auto* grown = static_cast<unsigned char*>(std::realloc(block, headerSize + size));
        if (!grown)
            return nullptr;
        std::memcpy(grown, &size, sizeof(std::size_t));
        heap->allocated = heap->allocated - oldSize + size;
        return grown + headerSize;
    }

    static void release(void* userData, void* pointer)
    {
        if (!pointer)
            return;
        auto* heap = static_cast<Heap*>(userData);
        unsigned char* block = static_cast<unsigned char*>(pointer) - headerSize;
        std::size_t size = 0;
        std::memcpy(&size, block, sizeof(std::size_t));
        heap->allocated -= size;
        std::free(block);
    }

    // Reached only by an error outside a protected call, which this class
    // never makes; the engine cannot continue after it.
    [[noreturn]] static void fatal(void*, const char* message)
    {
        std::fprintf(stderr, "Markdown script engine fatal error: %s\n", message ? message : "(none)");
        std::fflush(stderr);
        std::abort();
    }
};

// Arms the heap for one run and disarms it at the end of the scope. The error text must be fetched
// inside that scope, since the destructor clears `exceeded`. Two guards must not overlap on one
// heap, as the inner one would disarm the outer.
struct MarkdownScriptContext::RunGuard {
    RunGuard(Heap& heap, const Limits& limits) : m_heap(heap)
    {
        m_heap.exceeded = false;
        // The budget counts from what the heap already holds: with 10 MiB held and a budget of 256
        // MiB, the run may bring the heap to 266 MiB.
        m_heap.ceiling = m_heap.allocated + limits.memoryBytes;
        m_heap.deadline = std::chrono::steady_clock::now() + limits.time;
        m_heap.armed = true;
    }
    ~RunGuard()
    {
        m_heap.armed = false;
        m_heap.exceeded = false;
    }
    bool exceeded() const { return m_heap.exceeded; }
    Heap& m_heap;
};

MarkdownScriptContext::MarkdownScriptContext(QString name) : m_name(std::move(name)), m_heap(std::make_unique<Heap>())
{
    // The engine hands the Heap's address back in each memory callback, so the Heap must stay at
    // that address while the engine heap lives. A failed creation leaves null here, which isValid
    // reports.
    m_heap->context = duk_create_heap(&Heap::allocate, &Heap::reallocate, &Heap::release, m_heap.get(), &Heap::fatal);
}

MarkdownScriptContext::~MarkdownScriptContext()
{
    // Belongs in the destructor body: the engine frees its blocks through release, which still
    // needs m_heap.
    if (m_heap->context)
        duk_destroy_heap(m_heap->context);
}

bool MarkdownScriptContext::isValid() const
{
    return m_heap->context != nullptr;
}

std::size_t MarkdownScriptContext::allocatedBytes() const
{
    return m_heap->allocated;
}

namespace {

QString errorText(duk_context* context, bool exceeded)
{
    // To the engine a refused allocation is plain lack of memory, so its own message would not
    // name the limit.
    if (exceeded)
        return QStringLiteral("the script run exceeded its memory or time limit");
    std::size_t length = 0;
    // Converts the error value without raising a new error, even when the script threw an object
    // whose toString throws.
    const char* text = duk_safe_to_lstring(context, -1, &length);
    return fromCESU8(text, length);
}

} // namespace

// `error` is written only after a failed run; on success, or when there is no engine heap, it
// keeps its old value.
bool MarkdownScriptContext::evaluate(const QString& source, QString* error)
{
    duk_context* context = m_heap->context;
    if (!context)
        return false;
    const QByteArray bytes = toCESU8(source);
    bool ok = false;
    QString failure;
    {
        RunGuard guard(*m_heap, m_limits);
        // One value is left on the engine's stack either way, the result or the error, so the
        // single pop below fits both outcomes.
        ok = duk_peval_lstring(context, bytes.constData(), duk_size_t(bytes.size())) == 0;
        if (!ok)
            failure = errorText(context, guard.exceeded());
    }
    duk_pop(context);
    if (!ok) {
        // An aborted run may leave garbage cycles behind.
        duk_gc(context, 0);
        writeScriptError(failure);
        if (error)
            *error = failure;
    }
    return ok;
}

bool MarkdownScriptContext::setGlobalString(const QString& name, const QString& value)
{
    duk_context* context = m_heap->context;
    if (!context)
        return false;
    const QByteArray nameBytes = toCESU8(name);
    const QByteArray valueBytes = toCESU8(value);
    duk_push_lstring(context, valueBytes.constData(), duk_size_t(valueBytes.size()));
    // Takes the pushed value off the stack again, so there is nothing to pop here.
    return duk_put_global_lstring(context, nameBytes.constData(), duk_size_t(nameBytes.size())) != 0;
}

namespace {

struct CallRequest {
    QByteArray object;
    QByteArray method;
    QByteArray argument;
    bool withEnvironment = false;
    bool asJSON = false;
};

// Runs inside duk_safe_call: every engine error it raises is caught there.
duk_ret_t callMethod(duk_context* context, void* userData)
{
    // Works with raw pointers and indexes only: an engine error may leave this function by a jump
    // that skips destructors, so the byte arrays are owned by the caller's CallRequest.
    const auto* request = static_cast<const CallRequest*>(userData);
    duk_get_global_lstring(context, request->object.constData(), duk_size_t(request->object.size()));
    // An absolute index, which still names the object after more values are pushed. A missing
    // global arrives as undefined and fails the test below.
    const duk_idx_t target = duk_get_top_index(context);
    if (!duk_is_object(context, target))
        return duk_type_error(context, "%s is not an object", request->object.constData());
    duk_push_lstring(context, request->method.constData(), duk_size_t(request->method.size()));
    duk_push_lstring(context, request->argument.constData(), duk_size_t(request->argument.size()));
    duk_idx_t arguments = 1;
    if (request->withEnvironment) {
        duk_push_object(context);
        ++arguments;
    }
    // Replaces the method name and the arguments on the stack with the result, and calls with the
    // object as `this`.
    duk_call_prop(context, target, arguments);
    if (request->asJSON)
        duk_json_encode(context, -1);
    else if (!duk_is_string(context, -1))
        return duk_type_error(context, "%s.%s did not return text", request->object.constData(),
                              request->method.constData());
    return 1;
}

} // namespace

QVariant MarkdownScriptContext::call(const QString& object, const QString& method, const QString& argument,
                                     bool withEnvironment, bool asJSON)
{
    duk_context* context = m_heap->context;
    if (!context)
        return {};
    CallRequest request { toCESU8(object), toCESU8(method), toCESU8(argument), withEnvironment, asJSON };
    QVariant result;
    QString failure;
    bool ok = false;
    {
        RunGuard guard(*m_heap, m_limits);
        ok = duk_safe_call(context, &callMethod, &request, 0, 1) == DUK_EXEC_SUCCESS;
        // On this path `result` stays an invalid QVariant, which sets a failure apart from a valid
        // but empty text.
        if (!ok) {
            failure = errorText(context, guard.exceeded());
        } else if (duk_is_string(context, -1)) {
            std::size_t length = 0;
            // The characters belong to the engine and are copied into a QString before the pop
            // lets the value go.
            const char* text = duk_get_lstring(context, -1, &length);
            const QString string = fromCESU8(text, length);
            if (asJSON) {
                QJsonParseError parseError;
                const QJsonDocument document = QJsonDocument::fromJson(string.toUtf8(), &parseError);
                // A top-level value that is neither a list nor a record is
                // kept as its JSON text, which readers treat as unusable.
                result = parseError.error == QJsonParseError::NoError ? document.toVariant() : QVariant(string);
            } else {
                result = string;
            }
        } else {
            // JSON.stringify gives undefined for undefined and functions.
            result = QVariant(QString());
        }
    }
    duk_pop(context);
    if (!ok) {
        // Comes after the guard has ended, so the collection itself is not held to the limits of
        // the failed run.
        duk_gc(context, 0);
        writeScriptError(failure);
    }
    return result;
}
