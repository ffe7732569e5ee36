#pragma once
// MarkdownScriptContext: one embedded JavaScript (Duktape) heap whose every
// run is bounded in memory and wall-clock time. The engine offers no
// execution timeout, so the heap's allocator enforces both: once a run has
// allocated its memory budget or passed its deadline, further allocations
// fail and the engine unwinds the run with an error (scripts that run long
// allocate continually). Not thread-safe; the owner serializes calls.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

struct duk_hthread;

class MarkdownScriptContext {
public:
    struct Limits {
        std::size_t memoryBytes = std::size_t(256) << 20;
        std::chrono::milliseconds time = std::chrono::seconds(20);
    };

    // A fresh heap; check isValid().
    explicit MarkdownScriptContext(QString name);
    ~MarkdownScriptContext();
    MarkdownScriptContext(const MarkdownScriptContext&) = delete;
    MarkdownScriptContext& operator=(const MarkdownScriptContext&) = delete;

    bool isValid() const;
    const QString& name() const { return m_name; }

    Limits limits() const { return m_limits; }
    void setLimits(Limits limits) { m_limits = limits; }

    // Evaluates `source` as global code. On an exception (or an aborted
    // run) writes "JS Error: <error>" to standard output and returns the
    // error's text in `error`; answers whether evaluation succeeded.
    bool evaluate(const QString& source, QString* error = nullptr);

    // Sets global `name` to a string.
    bool setGlobalString(const QString& name, const QString& value);

    // Calls `object.method(arguments...)`, where `object` is a global, with
    // string arguments and an optional trailing empty object; answers the
    // result converted: strings to QString, and with `asJSON` any value
    // through JSON.stringify into QVariant (lists, maps, numbers, booleans).
    // Invalid on failure (after the "JS Error: " line).
    QVariant call(const QString& object, const QString& method, const QString& argument, bool withEnvironment,
                  bool asJSON);

    // The bytes the heap currently holds (for diagnostics and tests).
    std::size_t allocatedBytes() const;

private:
    struct Heap;
    struct RunGuard;

    QString m_name;
    Limits m_limits;
    std::unique_ptr<Heap> m_heap;
};
