#pragma once
// One row of the reader selection list: a reader found nearby, a terminal bound
// to the merchant, or both (matched by the last six characters).
#include <QString>

class DeviceInfoDescription {
public:
    enum Status : int {
        Connected = 1,   // "已连接"
        Connectable = 2, // found and bound
        Bound = 3,       // bound, not found nearby
        Bindable = 4,    // found, not bound
    };

    const QString& devName() const { return m_devName; }
    void setDevName(const QString& v) { m_devName = v; }
    const QString& devTermNo() const { return m_devTermNo; }
    void setDevTermNo(const QString& v) { m_devTermNo = v; }
    qint32 devStatus() const { return m_devStatus; }
    void setDevStatus(qint32 v) { m_devStatus = v; }
    qint32 nIdxInSvrArr() const { return m_nIdxInSvrArr; }
    void setNIdxInSvrArr(qint32 v) { m_nIdxInSvrArr = v; }
    qint32 nIdxInSearchedArr() const { return m_nIdxInSearchedArr; }
    void setNIdxInSearchedArr(qint32 v) { m_nIdxInSearchedArr = v; }

    // The status text and its colour (RGB) of statuses 1 to 4; false for any other.
    static bool statusLook(qint32 status, QString* text, int* r, int* g, int* b);

private:
    QString m_devName;
    QString m_devTermNo;
    qint32 m_devStatus = 0;
    qint32 m_nIdxInSvrArr = -1;
    qint32 m_nIdxInSearchedArr = -1;
};
