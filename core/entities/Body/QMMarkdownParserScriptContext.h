#pragma once
// MarkdownScriptContext: one embedded JavaScript (JavaScriptCore) context,
// in a context group (engine instance) of its own, whose every run is
// bounded in wall-clock time: the engine's watchdog ends a run that passes
// its limit, and the run fails like a script exception. The engine offers
// no memory bound; the time bound is what stops a runaway run.
// Not thread-safe; the owner serializes calls.

#include "qmcoreentities_export.h"
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>

class QMCOREENTITIES_EXPORT MarkdownScriptContext {
public:
    struct Limits {
        std::chrono::milliseconds time = std::chrono::seconds(20);
    };

    // A fresh context; check isValid().
    explicit MarkdownScriptContext(QString name);
    ~MarkdownScriptContext();
    MarkdownScriptContext(const MarkdownScriptContext&) = delete;
    MarkdownScriptContext& operator=(const MarkdownScriptContext&) = delete;

    bool isValid() const;
    const QString& name() const { return m_name; }

    Limits limits() const { return m_limits; }
    void setLimits(Limits limits) { m_limits = limits; }

    // Evaluates `source` as global code. On an exception (or a run that
    // passed its time limit) writes "JS Error: <error>" to standard output
    // and returns the error's text in `error`; answers whether evaluation
    // succeeded.
    bool evaluate(const QString& source, QString* error = nullptr);

    // Calls `object.method(argument)`, where `object` is a global, with a
    // text argument and an optional trailing empty object; answers the
    // result converted: a string to QString, and with `asJSON` any value
    // through JSON into QVariant (lists, maps, numbers, booleans).
    // Invalid on failure (after the "JS Error: " line).
    QVariant call(
        const QString& object, const QString& method, const QString& argument, bool withEnvironment, bool asJSON);

private:
    struct Engine;

    QString m_name;
    Limits m_limits;
    std::unique_ptr<Engine> m_engine;
};
