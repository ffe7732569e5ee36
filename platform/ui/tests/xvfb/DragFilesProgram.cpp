// A second program for the end-to-end tests: a small window at a given place
// that drags the given files out when the mouse is pressed and moved in it, as a file
// manager would. It prints "ready" once its window is on the screen and
// exits with 0 when a drop took the files, 1 when the drag was refused or
// cancelled, 2 on wrong arguments, 3 when no drag came within a minute.
//
//   qm_drag_files X Y FILE...

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSourceWindow : public QWidget {
public:
    explicit DragSourceWindow(QList<QUrl> files)
        : m_files(std::move(files))
    {
        setWindowTitle(QStringLiteral("qm_drag_files"));
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(40, 120, 200));
        setPalette(colours);
    }

protected:
    // As a file manager does: the drag starts once the pressed pointer moves.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_dragging)
            return;
        m_dragging = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(m_files);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction, Qt::CopyAction);
        std::fprintf(stderr, "drag ended with %d\n", int(result));
        QCoreApplication::exit(result == Qt::IgnoreAction ? 1 : 0);
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        QTimer::singleShot(200, this, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }

private:
    QList<QUrl> m_files;
    bool m_dragging = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4)
        return 2;
    bool xOk = false;
    bool yOk = false;
    const int x = arguments.at(1).toInt(&xOk);
    const int y = arguments.at(2).toInt(&yOk);
    if (!xOk || !yOk)
        return 2;
    QList<QUrl> files;
    for (int index = 3; index < arguments.size(); ++index)
        files.append(QUrl::fromLocalFile(arguments.at(index)));
    DragSourceWindow window(files);
    window.setGeometry(x, y, 120, 120);
    window.show();
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
