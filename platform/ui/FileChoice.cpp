// Making open and save panels, and hearing their choice through filesSelected, whichever kind they are.
#include "platform/ui/FileChoice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>

namespace platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");

// Whether the session's bus has the portal running, or starts it on first
// use. A connection of its own, made and dropped here: the application's
// bus connection does not exist yet.
bool sessionBusOffersThePortal()
{
    const QString name = QStringLiteral("quillmark-portal-probe");
    bool offered = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        const auto busAnswer = [&bus](const QString& method, const QVariantList& arguments) {
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
            call.setArguments(arguments);
            // A bus that does not answer at once must not hold the start.
            const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
            return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
        };
        if (bus.isConnected()) {
            offered = busAnswer(QStringLiteral("NameHasOwner"), { kPortalService }).toBool()
                || busAnswer(QStringLiteral("ListActivatableNames"), {}).toStringList().contains(kPortalService);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return offered;
}

} // namespace

bool takeThePortalThemeWhereThePortalRuns()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
        return false;
    const QString plugin
        = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqxdgdesktopportal.so");
    if (!QFileInfo::exists(plugin) || !sessionBusOffersThePortal())
        return false;
    qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
    return true;
}

QFileDialog* newFilePanel(QWidget* parent, const QString& title, FilePanelControls controls)
{
    auto* panel = new QFileDialog(parent, title);
    // Before anything is added: Qt's widgets, and the layout that takes our
    // controls, exist from here on.
    if (controls == FilePanelControls::ours)
        panel->setOption(QFileDialog::DontUseNativeDialog);
    return panel;
}

void onFilesChosen(QFileDialog* dialog, QObject* context, std::function<void(const QStringList& paths)> chosen)
{
    QObject::connect(
        dialog, &QFileDialog::filesSelected, context, [chosen = std::move(chosen)](const QStringList& paths) {
            if (!paths.isEmpty() && chosen)
                chosen(paths);
        });
}

void onFileChosen(QFileDialog* dialog, QObject* context, std::function<void(const QString& path)> chosen)
{
    onFilesChosen(dialog, context, [chosen = std::move(chosen)](const QStringList& paths) {
        if (chosen)
            chosen(paths.first());
    });
}

} // namespace platform
