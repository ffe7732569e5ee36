// Missing shared objects reported or caught, and the composition that installs in order and tears
// down in reverse.
#include "platform/foundation/SharedObjects.h"

#include <QSet>
#include <QtGlobal>

#include <mutex>

namespace platform {

namespace {

// Guards the statics below and the names held by each catcher. As a function-local static it is
// built on first use, so a report made during static initialisation finds it ready. It is not
// recursive: code that holds it must not call a function that takes it.
std::mutex& reportMutex()
{
    static std::mutex mutex;
    return mutex;
}

MissingSharedObjects*& innermostCatcher()
{
    static MissingSharedObjects* catcher = nullptr;
    return catcher;
}

Composition*& liveComposition()
{
    static Composition* composition = nullptr;
    return composition;
}

// Set when the outermost composition ended: the process is ending, and work
// that still runs may meet what was torn down.
bool& compositionEnded()
{
    static bool ended = false;
    return ended;
}

QSet<QString>& loggedNames()
{
    static QSet<QString> names;
    return names;
}

} // namespace

// The order of the checks decides who hears of it: a living catcher takes the report even after
// the outermost composition ended, then an ended process stays silent, and only then is a message
// built.
void sharedObjectMissing(const char* name)
{
    const QString object = QString::fromUtf8(name);
    std::unique_lock lock(reportMutex());
    if (MissingSharedObjects* catcher = innermostCatcher()) {
        catcher->record(object);
        return;
    }
    if (compositionEnded())
        return;
    // Reads the live composition directly, since currentProgram() would lock the mutex already
    // held here.
    const QString program = liveComposition() ? liveComposition()->program() : QStringLiteral("this program");
    const QByteArray message
        = QStringLiteral("%1 was reached, but the composition of %2 did not install it").arg(object, program).toUtf8();
#ifndef NDEBUG
    // Released before the message goes out: a message handler that reaches a missing object itself
    // would otherwise block on this mutex.
    lock.unlock();
    qFatal("%s", message.constData());
#else
    if (!loggedNames().contains(object)) {
        loggedNames().insert(object);
        lock.unlock();
        qCritical("%s", message.constData());
    }
#endif
}

MissingSharedObjects::MissingSharedObjects()
{
    std::lock_guard lock(reportMutex());
    m_outer = innermostCatcher();
    innermostCatcher() = this;
}

// Puts back the catcher that was innermost at construction, so nested catchers must end in reverse
// order of their creation.
MissingSharedObjects::~MissingSharedObjects()
{
    std::lock_guard lock(reportMutex());
    innermostCatcher() = m_outer;
}

QStringList MissingSharedObjects::names() const
{
    std::lock_guard lock(reportMutex());
    return QStringList(m_names.begin(), m_names.end());
}

void MissingSharedObjects::clear()
{
    std::lock_guard lock(reportMutex());
    m_names.clear();
}

void MissingSharedObjects::record(const QString& name)
{
    // Called with the report lock held.
    for (const QString& known : m_names)
        if (known == name)
            return;
    m_names.push_back(name);
}

Composition::Composition(QString program)
    : m_program(std::move(program))
{
    std::lock_guard lock(reportMutex());
    m_outer = liveComposition();
    liveComposition() = this;
    // A composition made after an earlier one ended turns reporting on again.
    compositionEnded() = false;
}

Composition::~Composition()
{
    // Runs without the lock and with this composition still the live one, so a teardown that
    // reaches a missing object is reported under this program's name instead of deadlocking.
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step)
        if (step->teardown)
            step->teardown();
    std::lock_guard lock(reportMutex());
    liveComposition() = m_outer;
    compositionEnded() = m_outer == nullptr;
}

void Composition::install(const QString& name, const std::function<void()>& install, std::function<void()> teardown)
{
    // The step is recorded only after install() returns; if it throws, its teardown will not run.
    install();
    m_steps.push_back({ name, std::move(teardown) });
}

QStringList Composition::installed() const
{
    QStringList names;
    for (const Step& step : m_steps)
        names.append(step.name);
    return names;
}

bool Composition::processCompositionEnded()
{
    std::lock_guard lock(reportMutex());
    return compositionEnded();
}

QString Composition::currentProgram()
{
    std::lock_guard lock(reportMutex());
    return liveComposition() ? liveComposition()->program() : QString();
}

} // namespace platform
