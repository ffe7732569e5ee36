// The alerts naming media left out as too large or too long, and the kit's Cancel button.
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include <QLocale>
#include <QPushButton>

#include <cmath>

namespace {

// Builds the alerts for media over a limit, with the reason as the message and the file names
// beneath it. Both public alert functions hand their message to showLimitAlert, which parents the
// alert to the window, adds Cancel as its one button and displays it. The video message is
// composed on each call from the current preference, so it names the limit in force when the alert
// is made.
QPointer<platform::Alert> showLimitAlert(QWidget* window, const QString& message, const QStringList& fileNames)
{
    if (!window)
        return nullptr;
    auto* alert = new platform::Alert(window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(message);
    const QString informative = QMXAttachmentLimitAlerts::informativeTextForNames(fileNames);
    if (!informative.isEmpty())
        alert->setInformativeText(informative);
    QMXAttachmentLimitAlerts::addCancelButton(*alert);
    // Taken before the alert is displayed: the alert deletes itself on closing, and this pointer
    // then turns null instead of dangling.
    QPointer<platform::Alert> shown(alert);
    alert->displayForWindow(window);
    return shown;
}

// "1 Second", "30 Seconds", "1 Minute", "10 Minutes".
QString measurementTitle(qint64 count, bool minutes)
{
    const QString unit = minutes
        ? (count == 1 ? QMXKitLocalizedString(QStringLiteral("Minute"), QStringLiteral("One minute of video length"))
                      : QMXKitLocalizedString(QStringLiteral("Minutes"), QStringLiteral("Minutes of video length")))
        : (count == 1 ? QMXKitLocalizedString(QStringLiteral("Second"), QStringLiteral("One second of video length"))
                      : QMXKitLocalizedString(QStringLiteral("Seconds"), QStringLiteral("Seconds of video length")));
    return QLocale().toString(count) + QLatin1Char(' ') + unit;
}

} // namespace

QPushButton* QMXAttachmentLimitAlerts::addCancelButton(platform::Alert& alert)
{
    return alert.addButton(QMXKitLocalizedString(QStringLiteral("Cancel"), QStringLiteral("Button to dismiss alert")));
}

// The message spells the limit out as text, so the assertion ties it to the constant: 250'000'000
// bytes is 250 MB in decimal units. Changing the constant stops the build until this text, and its
// translations, are changed too.
QString QMXAttachmentLimitAlerts::maxPDFSizeMessage()
{
    // The limit the size test enforces (QMPDFAttachmentMaximumFileSize).
    static_assert(QMPDFAttachmentMaximumFileSize == 250'000'000);
    return QMXKitLocalizedString(
        QStringLiteral("Some PDF Files could not be added because they exceed the maximum allowed size of 250 MB"),
        QStringLiteral("info text telling user they can't add pdf file above maximum size"));
}

QString QMXAttachmentLimitAlerts::maxVideoLengthMessage()
{
    // The placeholder is filled in after the lookup, so the lookup key stays the same for every
    // limit and a translation can put the length where its grammar wants it.
    return QMXKitLocalizedString(
        QStringLiteral("Some videos could not be added because they exceed the maximum allowed length of %@"),
        QStringLiteral("info text telling user they can't add video above maximum duration."))
        .replace(QStringLiteral("%@"), titleForCurrentlySelectedLength());
}

QString QMXAttachmentLimitAlerts::informativeTextForNames(const QStringList& fileNames)
{
    QString text;
    for (const QString& name : fileNames)
        text += QStringLiteral("- ") + name + QLatin1Char('\n');
    return text;
}

QPointer<platform::Alert> QMXAttachmentLimitAlerts::maxPDFSizeAlert(QWidget* window, const QStringList& fileNames)
{
    return showLimitAlert(window, maxPDFSizeMessage(), fileNames);
}

QPointer<platform::Alert> QMXAttachmentLimitAlerts::maxVideoLengthAlert(QWidget* window, const QStringList& fileNames)
{
    return showLimitAlert(window, maxVideoLengthMessage(), fileNames);
}

QString QMXAttachmentLimitAlerts::titleForCurrentlySelectedLength()
{
    return titleForMaxLength(QMPrefs::shared().videoMaxLengthSeconds());
}

// The unit changes between 30 and 31: 30 gives "30 Seconds", while 31 is 0.52 minutes and rounds
// to "1 Minute". 90 is 1.5 and gives "2 Minutes". The -1 test has to come first, as -1 is also
// below 31.
QString QMXAttachmentLimitAlerts::titleForMaxLength(qint64 seconds)
{
    if (seconds == -1)
        return QMXKitLocalizedString(QStringLiteral("No Limit"), QStringLiteral("Title for no limit for video length"));
    if (seconds < 31)
        return measurementTitle(seconds, false);
    return measurementTitle(qint64(std::round(double(seconds) / 60.0)), true);
}
