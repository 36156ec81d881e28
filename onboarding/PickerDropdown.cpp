/*
 * Builds a DropdownListView as a child of the host, flush under the field in the host's
 * coordinates, lists the rows and reports a tapped row back as its position. The caller keeps the
 * returned pointer and closes the list itself.
 */
#include "PickerDropdown.h"
#include "DropdownListView.h"

#include <QListWidget>
#include <QWidget>

namespace onboarding {

DropdownListView* openDropdown(QWidget* host, QWidget* field, const QStringList& rows, const QString& tag,
                               std::function<void(int index)> chosen)
{
    if (rows.isEmpty() || !host || !field)
        return nullptr;
    const QRect inHost(field->mapTo(host, QPoint(0, 0)), field->size());
    // bottom() is top plus height minus one. For example, a host 600 high and a field ending at
    // 450 leave 149, so the list is 139 high; under 10 left gives height 0 through qMax.
    const int below = host->height() - inHost.bottom() - 1;
    const int height = below >= 200 ? 200 : below - 10;
    auto* list = new DropdownListView(QRect(inHost.left(), inHost.bottom() + 1, inHost.width(), qMax(height, 0)), host);
    QList<DropdownModel> models;
    for (int i = 0; i < rows.size(); ++i)
        models.append({rows.at(i), QString::number(i)});
    list->setContentArray(models);
    list->setFromDirction(tag);
    // An opaque list over whatever lies below the field.
    list->setAutoFillBackground(true);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    list->setPalette(pal);
    list->tableView()->setPalette(pal);
    // Each row's ID is its position as text, so toInt gives back the index into rows.
    list->sendValue([chosen](const DropdownModel& row) { chosen(row.ID.toInt()); });
    list->show();
    list->raise();
    return list;
}

} // namespace onboarding
