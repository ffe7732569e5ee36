#pragma once
// Takes the place of the browser for https pages while it exists: the
// pages the program opens are recorded instead.

#include <QList>
#include <QObject>
#include <QUrl>

namespace loginwindowtest {

class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    BrowserRecorder();
    ~BrowserRecorder() override;
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url);
};

} // namespace loginwindowtest
