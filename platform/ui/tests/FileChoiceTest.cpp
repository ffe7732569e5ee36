// File panels: the desktop's chooser unless a panel holds controls of ours; an accepted panel
// hands back its files, a cancelled one or a gone listener nothing.
#include "platform/ui/FileChoice.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Checks how file dialogs report their outcome, and which kind of dialog a new panel asks for.
// Folder supplies a temporary directory with two real files and builds Qt's own dialog on it with
// a selection already made. A test connects listeners through onFilesChosen or onFileChosen, each
// tied to a context object, and then accepts or rejects the dialog in code, so no event loop or
// user is needed.
struct Folder {
    QTemporaryDir directory;
    Folder()
    {
        // The files must exist on disk, because a dialog in an existing-file mode does not accept
        // a name it cannot find.
        for (const char* name : { "harbour.png", "tide.png" }) {
            QFile file(path(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture, only a file");
        }
    }
    QString path(const QString& name) const { return QDir(directory.path()).filePath(name); }

    // A dialog of our own widgets in the folder, with `selection` typed in.
    std::unique_ptr<QFileDialog> dialog(QFileDialog::FileMode mode, const QString& selection) const
    {
        auto made = std::make_unique<QFileDialog>();
        // Set first, so that the selection and the acceptance are handled by Qt's widgets and not
        // by a chooser of the desktop, which a test could not steer.
        made->setOption(QFileDialog::DontUseNativeDialog);
        made->setFileMode(mode);
        made->setDirectory(directory.path());
        made->selectFile(selection);
        return made;
    }
};

// What the dialog's accept button does (the dialog keeps its accept() to itself).
void accept(QDialog& dialog)
{
    // QFileDialog declares its accept() protected, but QDialog's is public and virtual, so the
    // call through the base still runs the file dialog's own checks and signals.
    dialog.accept();
}

TEST(FileChoice, an_accepted_dialog_hands_back_the_chosen_files)
{
    Folder folder;
    struct Case {
        const char* name;
        QFileDialog::FileMode mode;
        QString selection;
        // Listed in sorted order, since the chosen paths are sorted before they are compared.
        QStringList expected;
    };
    const Case cases[] = {
        { "one file", QFileDialog::ExistingFile, QStringLiteral("tide.png"),
            { folder.path(QStringLiteral("tide.png")) } },
        { "two files", QFileDialog::ExistingFiles, QStringLiteral("\"harbour.png\" \"tide.png\""),
            { folder.path(QStringLiteral("harbour.png")), folder.path(QStringLiteral("tide.png")) } },
        { "a file to save", QFileDialog::AnyFile, QStringLiteral("new.txt"),
            { folder.path(QStringLiteral("new.txt")) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QFileDialog> dialog = folder.dialog(c.mode, c.selection);
        QObject context;
        QList<QStringList> chosen;
        QStringList firsts;
        platform::onFilesChosen(dialog.get(), &context, [&](const QStringList& paths) { chosen.append(paths); });
        platform::onFileChosen(dialog.get(), &context, [&](const QString& path) { firsts.append(path); });
        accept(*dialog);
        // Exactly one call per acceptance, even for two files. The assertion also stops the test
        // before first() would read an empty list.
        ASSERT_EQ(chosen.size(), 1);
        QStringList sorted = chosen.first();
        sorted.sort();
        EXPECT_EQ(sorted, c.expected);
        // Compared with the unsorted list: onFileChosen hands over whichever path onFilesChosen
        // put first, not the first by name.
        EXPECT_EQ(firsts, QStringList { chosen.first().first() });
    }
}

TEST(FileChoice, nothing_is_handed_back_when_the_dialog_is_cancelled_or_its_listener_went)
{
    Folder folder;
    {
        const std::unique_ptr<QFileDialog> dialog
            = folder.dialog(QFileDialog::ExistingFile, QStringLiteral("tide.png"));
        QObject context;
        int calls = 0;
        platform::onFilesChosen(dialog.get(), &context, [&](const QStringList&) { ++calls; });
        dialog->reject();
        EXPECT_EQ(calls, 0) << "a cancelled dialog chose something";
    }
    {
        const std::unique_ptr<QFileDialog> dialog
            = folder.dialog(QFileDialog::ExistingFile, QStringLiteral("tide.png"));
        int calls = 0;
        {
            // The context dies at the end of this inner block, before the dialog is accepted, and
            // that has to cut the connection. `calls` lives outside it so it can still be read.
            QObject context;
            platform::onFileChosen(dialog.get(), &context, [&](const QString&) { ++calls; });
        }
        accept(*dialog);
        EXPECT_EQ(calls, 0) << "the choice reached a listener that is gone";
    }
}

TEST(FilePanel, a_panel_asks_for_the_desktops_chooser_unless_it_holds_controls_of_ours)
{
    struct Case {
        const char* name;
        platform::FilePanelControls controls;
        bool desktopChooser;
    };
    const Case cases[] = {
        { "plain", platform::FilePanelControls::none, true },
        { "with controls", platform::FilePanelControls::ours, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        // Declared after `window`, so the panel is destroyed first and takes itself off its
        // parent. The other way round the parent would delete it as a child and the unique_ptr
        // would delete it again.
        const std::unique_ptr<QFileDialog> panel(platform::newFilePanel(&window, QStringLiteral("Import"), c.controls));
        EXPECT_EQ(panel->parentWidget(), &window);
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Import"));
        // The option is a negative one, hence the `!`: a plain panel leaves it unset, a panel with
        // controls of ours has it set.
        EXPECT_EQ(!panel->testOption(QFileDialog::DontUseNativeDialog), c.desktopChooser);
    }
}

} // namespace
