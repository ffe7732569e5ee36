#pragma once
// `new`: one entry in the shared store from the command's words or standard
// input, with attachments handed over as pending media, journal, tags, star,
// date, time zone and a place whose details are looked up before the
// command ends. Everything is saved at once at the end; the success line
// follows a successful save. A failure (a file that is no attachment, a
// failed hand-over, input that is not text, a failed save) stores nothing
// and leaves no pending copies behind.

#include "Shellwork/Arguments/Command.h"

#include <QUrl>

class QMEntry;

namespace platform {
class ManagedObjectContext;
}

namespace shellwork {

class Arguments;

class CommandNew : public Command {
public:
    explicit CommandNew(Arguments& args);
    const std::optional<ShellworkError>& error() const override { return m_error; }
    const std::function<void()>& completion() const override { return m_completion; }
    void setCompletion(std::function<void()> completion) override { m_completion = std::move(completion); }
    bool finished() const override { return m_finished; }
    bool needDataModel() const override { return true; }
    void execute(CLIApp& app) override;
    QString doneThoughOutputLost() const override;

private:
    std::optional<ShellworkError> importAttachments(platform::ManagedObjectContext& context);
    void applyOptions();
    void saveAndReport(CLIApp& app, platform::ManagedObjectContext& context);
    // Drops every unsaved change, tags made while parsing included, and the
    // pending copies made, then finishes with `error`.
    void abandon(platform::ManagedObjectContext& context, const ShellworkError& error);
    void removePendingCopies();
    void finish(std::optional<ShellworkError> error);

    Arguments& m_args;
    std::function<void()> m_completion;
    std::optional<ShellworkError> m_error;
    bool m_finished = false;
    QMEntry* m_entry = nullptr;
    QList<QUrl> m_pendingCopies;
};

} // namespace shellwork
