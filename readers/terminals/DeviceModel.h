/*
 * Holds the four texts of one terminal. fromJson fills them from keys of the same names, or the
 * setters fill them one by one. The list screen sets only three of them, so there NAME stays
 * empty.
 */
#pragma once
// One terminal of the merchant's terminal list (texts from the reply's keys).
#include <QJsonObject>
#include <QString>

class DeviceModel {
public:
    static DeviceModel fromJson(const QJsonObject& o);

    const QString& TERMNO() const { return m_TERMNO; }
    void setTERMNO(const QString& v) { m_TERMNO = v; }
    const QString& FIRSTVERIFY() const { return m_FIRSTVERIFY; }
    void setFIRSTVERIFY(const QString& v) { m_FIRSTVERIFY = v; }
    const QString& LASTVERIFY() const { return m_LASTVERIFY; }
    void setLASTVERIFY(const QString& v) { m_LASTVERIFY = v; }
    const QString& NAME() const { return m_NAME; }
    void setNAME(const QString& v) { m_NAME = v; }

    QString description() const;

private:
    QString m_TERMNO, m_FIRSTVERIFY, m_LASTVERIFY, m_NAME;
};
