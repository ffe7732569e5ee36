#pragma once
// Remarkable: the bridge to the markdown parser script ("remarkable.min.js",
// a core resource) run in an embedded JavaScript engine. It renders markdown
// to HTML and parses it into MarkdownNode trees.
//
// Every instance owns one script context, created and loaded in the
// constructor and never reconfigured; keep and reuse instances (shared()),
// since loading costs far more than a parse. An instance may be used from
// any thread; calls into one instance are serialized by its own mutex, so
// two threads sharing an instance take turns (different instances run in
// parallel). Each script run is bounded in time (runLimits()); a run that
// passes it is ended like a script exception.
//
// Script exceptions never reach the caller: one line "JS Error: <error>" is
// written to standard output, and a failed run still gives the text back:
// render() answers the markdown as escaped HTML text and parse() one
// paragraph holding the markdown as literal text, so an entry never loses
// its text (or title) to a hostile input. An instance whose scripts could
// not be loaded is unavailable (loadError()); it logs the failure once and
// then behaves the same way.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Markdown/QMMarkdownParserNode.h"
#include "core/entities/Body/QMMarkdownParserScriptContext.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class Bundle;
}

enum QMMarkdownParserErrorCode : int;
inline const QMErrorDomainOf<QMMarkdownParserErrorCode> QMMarkdownParserErrorDomain
    = QStringLiteral("QMMarkdownParserErrorDomain");
enum QMMarkdownParserErrorCode : int {
    QMMarkdownParserScriptMissing = 1, // a script resource is missing or unreadable
    QMMarkdownParserScriptFailed = 2, // evaluating a script threw or gave no parser
    QMMarkdownParserEngineUnavailable = 3, // the script engine could not be created
};

class QMCOREENTITIES_EXPORT Remarkable {
public:
    // The wall-clock time after which a run is ended.
    using RunLimits = MarkdownScriptContext::Limits;

    // A parser without checkbox parsing, loaded from the core bundle.
    Remarkable();
    // With `parseCheckboxes`, list items starting "[ ] " or "[x] " carry
    // `hasCheckbox` and `checkboxMeta.checked` (the checkbox plug-in).
    explicit Remarkable(bool parseCheckboxes);
    // As above, with the scripts looked up in `bundle`.
    Remarkable(bool parseCheckboxes, const platform::Bundle& bundle);
    // With `rawHTML` false, markup in the markdown is the writer's text: it
    // renders escaped, as it reads, and never as elements.
    Remarkable(bool parseCheckboxes, const platform::Bundle& bundle, bool rawHTML);
    ~Remarkable();
    Remarkable(const Remarkable&) = delete;
    Remarkable& operator=(const Remarkable&) = delete;

    // The class-wide instances (thread-safe), replaceable; later callers see
    // the replacement. Once the program's composition installed the parsers
    // (setSharedParsersInstalled), each is made at its first use, as loading
    // its scripts is slow; reached before that it is a wiring fault, reported,
    // and a parser of the process answers.
    static void setSharedParsersInstalled(bool installed);
    static std::shared_ptr<Remarkable> shared();
    static void setShared(std::shared_ptr<Remarkable> parser);
    static std::shared_ptr<Remarkable> sharedWithCheckboxParsing();
    static void setSharedWithCheckboxParsing(std::shared_ptr<Remarkable> parser);
    // The shared instance that takes no raw HTML (pages made for outside).
    static std::shared_ptr<Remarkable> sharedTextOnly();
    static void setSharedTextOnly(std::shared_ptr<Remarkable> parser);

    // Whether this process has opened the script engine's library (a parser
    // was made), and whether it did so on the main thread: the engine is
    // large, and a list's first screen never waits for it.
    static bool scriptEngineLoaded();
    static bool scriptEngineLoadedOnMainThread();

    // The text of script resource `name` (".js") in `bundle`.
    static QMResult<QString> loadScript(const platform::Bundle& bundle, const QString& name);

    bool parsesCheckboxes() const { return m_parseCheckboxes; }
    bool rendersRawHTML() const { return m_rawHTML; }
    // Why the scripts could not be loaded; none when the parser is usable.
    std::optional<QMError> loadError() const;
    bool isAvailable() const { return !loadError().has_value(); }

    // The HTML of `markdown`; when the run failed, the markdown as escaped
    // text in one HTML paragraph.
    QString render(const QString& markdown);
    // The nodes of `markdown`; when the run failed, literalNodes(markdown).
    QList<MarkdownNode> parse(const QString& markdown);
    // One paragraph holding `markdown` as plain text (none for empty text).
    static QList<MarkdownNode> literalNodes(const QString& markdown);
    // The raw token stream of `markdown` as platform values (a list of
    // records); invalid when the run failed.
    QVariant parseTokens(const QString& markdown);

    RunLimits runLimits() const;
    void setRunLimits(RunLimits limits);
    // The time one run over `length` characters may take: a second and a
    // microsecond a character (ten times what ordinary text needs), never
    // more than `limits` allow. A text that makes the parser crawl comes
    // back as plain text instead of holding the window for the whole limit.
    static std::chrono::milliseconds runTimeForLength(qsizetype length, RunLimits limits);

private:
    void load(const platform::Bundle& bundle);
    // `object.method(markdown)` in the script context, bounded by
    // runTimeForLength; call with m_mutex held. A text whose run ran out of
    // its time fails again at once while its bound is no larger: showing
    // such an entry parses it for the editor and again for its word count,
    // and each run would hold the thread for the whole bound.
    QVariant callScript(
        const QString& object, const QString& method, const QString& markdown, bool withEnvironment, bool asJSON);

    struct TimedOutRun {
        QString markdown;
        std::chrono::milliseconds bound;
    };

    const bool m_parseCheckboxes;
    const bool m_rawHTML = true;
    mutable std::mutex m_mutex;
    std::unique_ptr<MarkdownScriptContext> m_context;
    // The latest texts whose runs ran out of time, newest last.
    std::deque<TimedOutRun> m_timedOut;
    std::optional<QMError> m_loadError;
    bool m_loggedUnavailable = false;
};
