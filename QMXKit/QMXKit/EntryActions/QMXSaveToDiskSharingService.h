#pragma once
// A share target that saves a copy of one existing file where the user
// picks, in a save sheet on a window, with the file's own name proposed.
// Saving over a file replaces it; the sheet's own question guards that.
// Copy and removal failures are silent, as the user sees the result in the
// file manager.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

class QWidget;

class QMXKIT_EXPORT QMXSaveToDiskSharingService : public QObject {
    Q_OBJECT
public:
    QMXSaveToDiskSharingService(QWidget* baseWindow, const QUrl& sourceURL, QObject* parent = nullptr);

    // "Save to disk".
    static QString title();
    QWidget* baseWindow() const { return m_baseWindow.data(); }
    const QUrl& sourceURL() const { return m_sourceURL; }
    const QString& defaultFilename() const { return m_defaultFilename; }

    // True for exactly one item that is a file URL.
    static bool canPerformWithItems(const QVariantList& items);
    // The save sheet for the first item when it is a file URL.
    void performWithItems(const QVariantList& items);
    // The sheet for sourceURL.
    void perform() { performWithItems({ QVariant(m_sourceURL) }); }

    QFileDialog* savePanel() const { return m_savePanel.data(); }
    // Replaces whatever is at `destination` by a copy of `source`.
    static void saveCopy(const QUrl& source, const QUrl& destination);

private:
    QPointer<QWidget> m_baseWindow;
    QUrl m_sourceURL;
    QString m_defaultFilename;
    QPointer<QFileDialog> m_savePanel;
};
