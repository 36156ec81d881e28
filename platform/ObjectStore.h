#pragma once
// The local object store: one SQLite file with entities as tables of text
// attributes. Like the platform's managed-object context it stages inserts and
// deletes until save(); fetches see the staged state. Values go to SQLite only
// as bound parameters; entity and attribute names come from the compiled-in
// model, never from input.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace pos {

struct EntityModel {
    QString name;
    QStringList attributes; // all text
};

struct ManagedObject {
    QString entity;
    qint64 rowId = -1; // -1 while only staged
    QVariantMap values;
    QString value(const QString& attribute) const { return values.value(attribute).toString(); }
};

class ObjectContext {
public:
    // Opens (creating when needed) the SQLite file. lastError() tells a failure;
    // the context still works then, in memory, so callers can carry on.
    ObjectContext(const QString& filePath, QList<EntityModel> model);
    ~ObjectContext();
    ObjectContext(const ObjectContext&) = delete;
    ObjectContext& operator=(const ObjectContext&) = delete;

    QList<ManagedObject> fetch(const QString& entity) const;
    void insert(const QString& entity, const QVariantMap& values);
    void remove(const ManagedObject& object);
    bool hasChanges() const;
    // Writes the staged changes in one transaction. false with lastError() on failure;
    // the staged changes are then kept.
    bool save();
    // Drops the staged changes (after a failed save that must not be retried).
    void rollback();
    QString lastError() const { return m_error; }
    QString filePath() const { return m_path; }
    bool openedOnDisk() const { return m_onDisk; }

private:
    const EntityModel* entity(const QString& name) const;
    QString m_connection;
    QString m_path;
    QList<EntityModel> m_model;
    QList<ManagedObject> m_inserted;
    QList<ManagedObject> m_deleted;
    QString m_error;
    bool m_onDisk = false;
};

} // namespace pos
