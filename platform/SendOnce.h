#pragma once
// Sending an HTTP request at most once. Qt's HTTP layer sends a request again
// by itself when its connection closes before any answer and it can rewind
// the body; a GET (no body) it always can. A peer that handled the request
// and then lost the connection would see it twice. Requests sent here carry a
// body that cannot be rewound (empty for a GET), so such a close ends the
// request with an error instead, and they ask for a connection of their own
// ("Connection: close"), so a request never meets a kept-alive connection
// that the peer closed meanwhile.
#include <QByteArray>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace pos {

// The body goes out with its Content-Length; the reply owns the body device.
QNetworkReply* sendOnce(QNetworkAccessManager* manager, QNetworkRequest request, const QByteArray& verb,
                        const QByteArray& body);

// A network access manager of the application that is deleted while the
// application object still exists (first thing as it goes), not with its
// children afterwards: its connections, TLS ones among them, close with Qt's
// network layer still in place. Main thread; null without an application.
QNetworkAccessManager* newNetworkManager();

} // namespace pos
