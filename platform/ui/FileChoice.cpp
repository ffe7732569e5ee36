// Making open and save panels, and hearing their choice through filesSelected, whichever kind they are.
#include "platform/ui/FileChoice.h"

#include <QFileDialog>

namespace platform {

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
