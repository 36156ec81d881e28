#pragma once
// The back end's merchant login: "tel" and "password" checked against the
// merchants of the fixtures; the reply carries the merchant's fields.
#include <QString>

namespace sim {

class BackendPeer;

inline const QString kLoginRoute = QStringLiteral("/small_agent/appLogin.htm?method=merchantlogin");
inline const QString kLoginRefused = QStringLiteral("用户名或密码错误");

void addLoginOperation(BackendPeer& peer);

} // namespace sim
