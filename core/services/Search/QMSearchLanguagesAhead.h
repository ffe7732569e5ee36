#pragma once
// Finding the languages of a batch of texts about to be indexed, spread over
// the machine's cores, so that the index's own writer finds them known
// (QMSearchTokenizerLanguage).

#include "qmcoreservices_export.h"

#include "platform/dispatch/DispatchGroup.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Finding a text's language costs most of tokenizing it, and the index
// tokenizes on its one writer's thread. A pass that writes a batch of rows
// has their languages found here first, on several threads at once. The
// answers are those the tokenizer would find itself; one it looks for
// before it is found, it finds itself. Destroying it waits for what it
// started.
class QMCORESERVICES_TESTING_EXPORT QMSearchLanguagesAhead {
public:
    QMSearchLanguagesAhead() = default;
    QMSearchLanguagesAhead(const QMSearchLanguagesAhead&) = delete;
    QMSearchLanguagesAhead& operator=(const QMSearchLanguagesAhead&) = delete;
    ~QMSearchLanguagesAhead();

    // Starts finding the languages of `texts` that tokenizing may ask for.
    void find(const std::vector<QString>& texts);
    // Waits until everything started has been found.
    void wait() const;

private:
    platform::DispatchGroup m_group;
};
