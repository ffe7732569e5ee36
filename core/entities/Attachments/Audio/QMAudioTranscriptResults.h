#pragma once
// Reading the speech service's answers: the recognised text of a result
// list, the name of an accepted long-running operation and the state of a
// polled one.

#include "qmcoreentities_export.h"
#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The text joined from the results' first alternatives, its first character
// upper-cased. Lenient (the inline answer) skips results without a text;
// strict (a finished operation) fails on the first such result. An empty
// list gives the empty text.
QMCOREENTITIES_EXPORT std::optional<QString> QMTranscriptFromResults(const nlohmann::json& results, bool strict);

// `text` with its first character upper-cased in the current locale.
QMCOREENTITIES_EXPORT QString QMCapitalizedFirstCharacter(const QString& text);

// An inline recognition answer: the text, or nothing when the body holds no
// result list.
QMCOREENTITIES_EXPORT std::optional<QString> QMTranscriptFromRecognitionAnswer(const QByteArray& body);

// The operation name of an accepted long-running recognition: an object of
// text values only, holding "name".
QMCOREENTITIES_EXPORT std::optional<QString> QMTranscriptionOperationName(const QByteArray& body);

struct QMTranscriptionPoll {
    enum class State { pending, done, failed };
    State state = State::pending;
    // With `done`.
    QString text;
};

// A status answer: pending while the operation is not done (or the body is
// empty), done with its text, failed when the body is no JSON or a finished
// operation has no readable results.
QMCOREENTITIES_EXPORT QMTranscriptionPoll QMTranscriptionPollFromAnswer(const QByteArray& body);
