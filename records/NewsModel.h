#pragma once
// One system message of the merchant, as the message list's reply gives it.
#include <QString>

class NewsModel {
public:
    QString informationId; // "INFORMATIONID": asks for the body
    QString theme;         // "THEME"
    QString createdate;    // "CREATEDATE", shown as sent
    QString flag;          // "FLAG": 1 unread; the list writes "2" once opened

    bool isUnread() const;
    QString description() const;
};
