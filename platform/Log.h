#pragma once
// Logging categories, one per subsystem, and the masking every log line uses.
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcNet)

namespace pos {
// A card number for a log line: first 6 and last 4 digits, the rest starred.
// Shorter texts are starred whole.
QString maskPan(const QString& pan);
} // namespace pos
