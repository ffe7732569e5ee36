// Hearing a file dialog's choice through filesSelected, whichever kind of dialog it is.
#include "platform/ui/FileChoice.h"

#include <QFileDialog>

namespace platform {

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
