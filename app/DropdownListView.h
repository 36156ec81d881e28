#pragma once
// A bordered list that drops under a form field; choosing a row reports it and
// removes the list.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QListWidget;
class QListWidgetItem;

struct DropdownModel {
    QString name; // shown in the row
    QString ID;   // read back by the caller
};

class DropdownListView : public QWidget {
    Q_OBJECT
public:
    explicit DropdownListView(const QRect& frame, QWidget* parent = nullptr);

    QListWidget* tableView() const { return m_tableView; }
    const QList<DropdownModel>& contentArray() const { return m_contentArray; }
    void setContentArray(const QList<DropdownModel>& rows);
    // The selection callback.
    void sendValue(std::function<void(const DropdownModel&)> back) { m_back = std::move(back); }
    QString fromDirction() const { return m_fromDirction; }
    void setFromDirction(const QString& tag) { m_fromDirction = tag; }

    int numberOfRows() const;
    // A row chosen: the callback gets its model, then the list goes away.
    void didSelectRow(int row);

private:
    void reloadData();
    QListWidget* m_tableView;
    QList<DropdownModel> m_contentArray;
    std::function<void(const DropdownModel&)> m_back;
    QString m_fromDirction;
};
