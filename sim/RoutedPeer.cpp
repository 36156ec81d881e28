/*
 * Dispatches a request to the handler registered for its route: path plus method query first, then
 * the bare path, otherwise unknown().
 */
#include "RoutedPeer.h"

namespace sim {

QString RoutedPeer::routeOf(const HttpRequest& request)
{
    const QString method = request.queryValue(QStringLiteral("method"));
    return method.isEmpty() ? request.path : request.path + QStringLiteral("?method=") + method;
}

HttpReply RoutedPeer::handle(const HttpRequest& request)
{
    // Example: "/a?method=x" with only "/a" registered falls back to the "/a" handler.
    auto it = m_routes.constFind(routeOf(request));
    if (it == m_routes.constEnd())
        it = m_routes.constFind(request.path);
    if (it != m_routes.constEnd())
        return (*it)(request);
    return unknown(request);
}

HttpReply RoutedPeer::unknown(const HttpRequest&)
{
    return HttpReply::json("<html><body>404</body></html>", 404);
}

} // namespace sim
