#pragma once
// The payment engine's logging category ("pos.transaction"). Card numbers go
// through pos::maskPan; PIN blocks, keys and track data never reach a line.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTransaction)
