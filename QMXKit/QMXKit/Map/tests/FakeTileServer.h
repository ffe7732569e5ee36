#pragma once
// A tile server on 127.0.0.1 for tests: answers GET "/<z>/<x>/<y>.png" with
// a 256-pixel PNG in a colour of the tile's numbers (tileColor), anything
// else (and tiles listed in `missing`) with 404, and counts every request by
// its path. One request per connection; served by the event loop of the
// thread that made it. Header-only, so the kit's and the application's
// tests share it.

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace maptest {

inline QColor tileColor(int z, int x, int y)
{
    return QColor::fromHsv((z * 97 + x * 37 + y * 53) % 360, 90, 230);
}

class FakeTileServer {
public:
    FakeTileServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    // "http://127.0.0.1:<port>/{z}/{x}/{y}.png"
    QString urlTemplate() const
    {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(m_server.serverPort());
    }
    int requestCount(const QString& path) const { return m_counts.value(path); }
    int totalRequests() const
    {
        int total = 0;
        for (int count : m_counts)
            total += count;
        return total;
    }
    QSet<QString> missing;
    // Draws a grid and the tile numbers too, for pictures people look at.
    bool labelled = false;

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_pending[socket] += socket->readAll();
            QByteArray& request = m_pending[socket];
            if (!request.contains("\r\n\r\n"))
                return;
            const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
            m_pending.remove(socket);
            const QString path = line.size() >= 2 ? QString::fromLatin1(line[1]) : QString();
            ++m_counts[path];
            static const QRegularExpression tilePath(QStringLiteral("^/(\\d+)/(\\d+)/(\\d+)\\.png$"));
            const QRegularExpressionMatch match = tilePath.match(path);
            QByteArray reply;
            if (match.hasMatch() && !missing.contains(path)) {
                const QByteArray png
                    = tilePNG(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
                reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                    + QByteArray::number(png.size()) + "\r\n\r\n" + png;
            } else {
                reply = "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
            }
            socket->write(reply);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QByteArray tilePNG(int z, int x, int y) const
    {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(tileColor(z, x, y));
        if (labelled) {
            QPainter painter(&image);
            painter.setPen(QColor(255, 255, 255, 160));
            for (int i = 0; i <= 256; i += 32) {
                painter.drawLine(i, 0, i, 256);
                painter.drawLine(0, i, 256, i);
            }
            painter.setPen(QColor(60, 60, 60));
            painter.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QTcpServer m_server;
    QHash<QString, int> m_counts;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

} // namespace maptest
