#pragma once
// The File > Export items of every window's menu bar, each over every entry
// outside the Trash, whatever the windows show (a journal's own export is
// on its context menu in the sidebar, a selection's on the entries' menu),
// under a first line "All Entries" that says so: "JSON…", "PDF…" and "CSV…" offer
// them to the export sheet of the journal window of the moment with that
// format chosen (JSON and CSV: one file per journal in a ZIP archive with
// their media); "Plain Text…" and "HTML Page…" write them to a file the user
// picks. The proposed name is the export's date and time.
//
// Main thread only.

#include <QString>

#include <functional>

class MainWindowController;
class QMenu;
enum class QMXExportFormat;

class QMXExportWiring {
public:
    // Once at launch; the items act on the controller `current` gives when
    // they are chosen.
    static void install(std::function<MainWindowController*()> current);
    // Adds the items to `menu`.
    static void addItems(QMenu* menu, const std::function<MainWindowController*()>& current);

    enum class Format { plainText, htmlPage };
    // Asks where to save and writes the file; an alert tells a failure.
    static void exportEntries(MainWindowController* controller, Format format);
    // The export sheet for every entry outside the Trash, `format` chosen.
    static void exportWithSheet(MainWindowController* controller, QMXExportFormat format);
    static void exportCSV(MainWindowController* controller);
    // `name` made fit for a file name ("Quillmark" for none).
    static QString fileBaseName(const QString& name);
    // The proposed file name: `name` made fit, with the format's extension.
    static QString suggestedFileName(const QString& name, Format format);
};
