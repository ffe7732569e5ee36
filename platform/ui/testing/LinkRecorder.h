#pragma once
// Takes the place of the desktop's link handlers for some schemes while it
// exists: the links the program opens with QDesktopServices are recorded
// instead of reaching another program.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace platform::uitest {

class LinkRecorder : public QObject {
    Q_OBJECT
public:
    explicit LinkRecorder(QStringList schemes = { QStringLiteral("quillmark"), QStringLiteral("quillmark2") });
    ~LinkRecorder() override;
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
};

} // namespace platform::uitest
