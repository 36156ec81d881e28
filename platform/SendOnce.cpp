#include "SendOnce.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <cstring>
#include <utility>

namespace pos {

namespace {

// A request body that can be read once only: rewinding it fails, and with it
// any attempt of the network layer to send the request a second time.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data)
        : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool atEnd() const override { return m_pos >= m_data.size() && QIODevice::bytesAvailable() == 0; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(m_data.size()) - m_pos);
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

QList<QPointer<QNetworkAccessManager>>& appManagers()
{
    static QList<QPointer<QNetworkAccessManager>> managers;
    return managers;
}

void deleteAppManagers()
{
    const auto managers = std::exchange(appManagers(), {});
    for (const QPointer<QNetworkAccessManager>& m : managers)
        delete m.data();
}

} // namespace

QNetworkAccessManager* newNetworkManager()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (appManagers().isEmpty())
        qAddPostRoutine(deleteAppManagers);
    auto* manager = new QNetworkAccessManager(app);
    appManagers().append(manager);
    return manager;
}

QNetworkReply* sendOnce(QNetworkAccessManager* manager, QNetworkRequest request, const QByteArray& verb,
                        const QByteArray& body)
{
    // The body is handed over as it is read, never buffered by the network
    // layer (a buffered copy could be rewound).
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setRawHeader("Connection", "close");
    auto* device = new OneShotBody(body);
    QNetworkReply* reply = manager->sendCustomRequest(request, verb, device);
    device->setParent(reply);
    return reply;
}

} // namespace pos
