#pragma once
// Dotted version texts ("2.0.1", "2.1.10") compared part by part as numbers.
#include <QString>

namespace version {

// <0 when a is older than b, 0 when equal, >0 when newer. A missing part counts
// as 0 ("2.0" equals "2.0.0"); a part reads as its leading digits, none giving 0.
// Parts of any length compare correctly (no overflow).
int compareDotted(const QString& a, const QString& b);

// The application's own short version: the application version when one is
// set, otherwise the version the app is built as.
QString bundleShortVersion();

} // namespace version
