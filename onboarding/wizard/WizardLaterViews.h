#pragma once
// The one-button alert the wizard's later steps raise: "提示", the message, "确定".
#include <QString>

namespace wizard {
void tip(const QString& message);
} // namespace wizard
