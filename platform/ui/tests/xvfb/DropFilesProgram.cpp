// A second program for the end-to-end tests: a small window at a given place
// that takes files dropped on it, as a file manager would. It prints "ready"
// once its window is on the screen, then for a drop one line per file,
// "file <path> <size>", and exits with 0; 1 when the drop held no local
// file, 2 on wrong arguments, 3 when no drop came within a minute.
//
//   qm_drop_files X Y

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DropTargetWindow : public QWidget {
public:
    DropTargetWindow()
    {
        setWindowTitle(QStringLiteral("qm_drop_files"));
        setAcceptDrops(true);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(60, 160, 90));
        setPalette(colours);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        int files = 0;
        for (const QUrl& url : event->mimeData()->urls()) {
            if (!url.isLocalFile())
                continue;
            ++files;
            std::printf("file %s %lld\n", qPrintable(url.toLocalFile()),
                static_cast<long long>(QFileInfo(url.toLocalFile()).size()));
        }
        std::fflush(stdout);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        QTimer::singleShot(0, [files] { QCoreApplication::exit(files > 0 ? 0 : 1); });
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        QTimer::singleShot(200, this, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    bool xOk = false;
    bool yOk = false;
    const int x = arguments.at(1).toInt(&xOk);
    const int y = arguments.at(2).toInt(&yOk);
    if (!xOk || !yOk)
        return 2;
    DropTargetWindow window;
    window.setGeometry(x, y, 160, 160);
    window.show();
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
