#pragma once
// The share target's request as a program receives it: the files and
// links on its command line, the text on its standard input (when that is
// no terminal), and a web page given by --title, --url and --selection.
// Completing it ends the program with status 0; cancelling prints the
// error ("NSCocoaErrorDomain 3072") on standard error and ends it with the
// code divided by 256 (1 for 256, 2 for 512, 12 for 3072), since a status
// is one byte.
//
// Main thread only.

#include "share-extension/QMXShareViewController.h"

#include <QStringList>

#include <functional>

class QMXShareCommandRequest : public QMXShareRequest {
public:
    // Options and arguments as the program got them (without its name).
    static QMXShareCommandLine parseArguments(const QStringList& arguments, const QString& standardInputText);
    static int exitStatusForError(const QMError& error);

    QMXShareCommandRequest(QMXShareInputItem item, std::function<void(int status)> finish);

    std::optional<QMXShareInputItem> inputItem() const override { return m_item; }
    void completeRequest() override;
    void cancelRequest(const QMError& error) override;

    bool isAnswered() const { return m_answered; }

private:
    QMXShareInputItem m_item;
    std::function<void(int)> m_finish;
    bool m_answered = false;
};
