// The applications that open a file kind, default first, rebuilt whenever the list opens.
#include "QMXKit/EntryActions/QMXMenuOpenWithFile.h"

#include "QMXKit/Logging/QMXLog.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/text/Mnemonics.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QPointer>

namespace {

// Works out a MIME type from a file extension once, at construction, and fills the menu from it
// each time the menu is about to show. An item carries its application in its data and properties;
// choosing it runs the producer, which hands back a file, and that file goes to the opener. Both
// steps after the click hop to the main queue and check that the menu still exists. The opener and
// the two application sources are process-wide function slots shared by all these menus, and an
// empty slot means the desktop's own lookup or launch.
QMXMenuOpenWithFile::Opener& opener()
{
    static QMXMenuOpenWithFile::Opener value;
    return value;
}

std::function<QList<QMXDesktopApplication>(const QString&)>& applicationSource()
{
    static std::function<QList<QMXDesktopApplication>(const QString&)> source;
    return source;
}

std::function<QString(const QString&)>& defaultSource()
{
    static std::function<QString(const QString&)> source;
    return source;
}

} // namespace

// The type comes from the name alone, so no such file has to exist: "PDF" becomes "Fake.pdf" and
// gives application/pdf. An extension the MIME database does not know gives
// application/octet-stream.
QMXMenuOpenWithFile::QMXMenuOpenWithFile(const QString& fileType, QWidget* parent)
    : QMenu(parent)
    , m_mimeType(QMimeDatabase()
                     .mimeTypeForFile(QStringLiteral("Fake.") + fileType.toLower(), QMimeDatabase::MatchExtension)
                     .name())
{
    connect(this, &QMenu::aboutToShow, this, &QMXMenuOpenWithFile::menuNeedsUpdate);
}

void QMXMenuOpenWithFile::setOpener(Opener value)
{
    opener() = std::move(value);
}

void QMXMenuOpenWithFile::setApplicationSource(
    std::function<QList<QMXDesktopApplication>(const QString&)> source, std::function<QString(const QString&)> defaults)
{
    applicationSource() = std::move(source);
    defaultSource() = std::move(defaults);
}

QList<QMXDesktopApplication> QMXMenuOpenWithFile::appURLs() const
{
    return applicationSource() ? applicationSource()(m_mimeType)
                               : QMXDesktopApplications::applicationsForMimeType(m_mimeType);
}

QString QMXMenuOpenWithFile::defaultURL() const
{
    return defaultSource() ? defaultSource()(m_mimeType) : QMXDesktopApplications::defaultApplicationID(m_mimeType);
}

void QMXMenuOpenWithFile::menuNeedsUpdate()
{
    // The items are children of this menu, so clearing it also deletes those of the previous
    // opening.
    clear();
    const QString defaultID = defaultURL();
    QAction* defaultItem = nullptr;
    QList<QAction*> others;
    for (const QMXDesktopApplication& application : appURLs()) {
        auto* item
            = new QAction(QIcon::fromTheme(application.iconName), platform::titleShowing(application.name), this);
        item->setData(QVariant::fromValue(application.desktopID));
        item->setProperty("qm_exec", application.exec);
        item->setProperty("qm_path", application.filePath);
        connect(item, &QAction::triggered, this, [this, item] { itemSelected(item); });
        // Only the first match becomes the default. With B as the default, the list A, B, C shows
        // as B, separator, A, C; if no application has the default's ID, all are listed in their
        // given order without a separator.
        if (!defaultItem && application.desktopID == defaultID)
            defaultItem = item;
        else
            others.append(item);
    }
    if (defaultItem) {
        addAction(defaultItem);
        if (!others.isEmpty())
            addSeparator();
    }
    addActions(others);
}

void QMXMenuOpenWithFile::itemSelected(QAction* item)
{
    if (!m_produceFile || !item)
        return;
    // The application's own name, without the letter the menu gave it.
    const QString name = platform::titleAsShown(item->text());
    // Copied out of the item now, because a rebuild of the menu deletes the item while the file
    // may still be in the making.
    const QMXDesktopApplication application { item->data().toString(), name, item->property("qm_path").toString(),
        item->property("qm_exec").toString(), {} };
    QMXLogInfo("Open with selected with (%@) for file extension (%@)", name,
        QMimeDatabase().mimeTypeForName(m_mimeType).preferredSuffix());
    const QPointer<QMXMenuOpenWithFile> self(this);
    platform::DispatchQueue::main().async([self, application] {
        // Checked again here, since the menu may have been deleted or its producer cleared between
        // the click and this turn of the queue.
        if (!self || !self->m_produceFile)
            return;
        self->m_produceFile(self, [self, application](const QUrl& file) {
            // The producers finish on any thread.
            platform::DispatchQueue::main().async([self, application, file] {
                if (self)
                    self->fileProduced(file, application);
            });
        });
    });
}

void QMXMenuOpenWithFile::fileProduced(const QUrl& file, const QMXDesktopApplication& application)
{
    // An export that made no file leaves nothing to open.
    if (!file.isLocalFile() || !QFileInfo::exists(file.toLocalFile())) {
        QMXLogError("Nothing to open with (%@): the export made no file.", application.name);
        return;
    }
    const bool opened = opener() ? opener()(application, file.toLocalFile())
                                 : QMXDesktopApplications::openFile(application, file.toLocalFile());
    if (!opened)
        QMXLogError("Error opening app at (%@) with file from (%@) due to error (%@).", application.filePath,
            file.toLocalFile(), QStringLiteral("it could not be started"));
}
