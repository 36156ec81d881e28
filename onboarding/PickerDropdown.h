#pragma once
// Opens the drop-down list under a form field of a screen: 200 points high, or
// the room left below the field less 10 points when that is less than 200.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class DropdownListView;
class QWidget;

namespace onboarding {
// Rows are shown in order, each with its index as ID; `chosen` gets the index.
// Returns the list (null when there are no rows). `host` is the screen's view.
DropdownListView* openDropdown(QWidget* host, QWidget* field, const QStringList& rows, const QString& tag,
                               std::function<void(int index)> chosen);
} // namespace onboarding
