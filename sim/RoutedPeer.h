#pragma once
// An HTTP peer whose answers are registered per route. A route is the path, or
// the path and the "method" query parameter ("/small_agent/appLogin.htm?method=merchantlogin").
#include "HttpPeer.h"

#include <QHash>

namespace sim {

class RoutedPeer : public HttpPeer {
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    using HttpPeer::HttpPeer;

    void addRoute(const QString& route, Handler handler) { m_routes.insert(route, std::move(handler)); }
    bool hasRoute(const QString& route) const { return m_routes.contains(route); }
    // The handler of a route (empty when none), so that an area can wrap a
    // shared route: answer its own callers and hand the rest on.
    Handler routeHandler(const QString& route) const { return m_routes.value(route); }
    static QString routeOf(const HttpRequest& request);

protected:
    HttpReply handle(const HttpRequest& request) override;
    // Answer for a route nobody registered.
    virtual HttpReply unknown(const HttpRequest& request);

private:
    QHash<QString, Handler> m_routes;
};

} // namespace sim
