/*
 * Implements ObjectContext over its own named SQLite connection. The constructor opens the file,
 * or memory when the file fails, and creates one table of TEXT columns per modelled entity.
 * insert() and remove() only stage objects in two lists. fetch() merges the stored rows, minus the
 * staged deletions, with the staged inserts. save() writes the deletions and then the inserts in
 * one transaction, and clears the staged lists only after the commit succeeds.
 */
#include "ObjectStore.h"
#include "Log.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace pos {

namespace {
// Inner quotes are doubled and the whole name is wrapped in quotes: a"b becomes "a""b".
QString quoted(const QString& identifier)
{
    // Identifiers come from the compiled-in model only; quote them anyway.
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}
} // namespace

ObjectContext::ObjectContext(const QString& filePath, QList<EntityModel> model)
    : m_path(filePath)
    , m_model(std::move(model))
{
    // The shared atomic counter gives each context its own connection name, such as objectstore-0
    // and then objectstore-1, so several contexts can coexist.
    static QAtomicInt counter;
    m_connection = QStringLiteral("objectstore-%1").arg(counter.fetchAndAddRelaxed(1));
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(filePath);
    m_onDisk = db.open();
    // The failure text stays in m_error while the connection falls back to an in-memory database.
    if (!m_onDisk) {
        m_error = db.lastError().text();
        qCWarning(lcPlatform) << "object store not opened:" << m_error;
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
    }
    for (const auto& e : m_model) {
        QStringList cols;
        for (const auto& a : e.attributes)
            cols << quoted(a) + QStringLiteral(" TEXT");
        QSqlQuery q(db);
        // An existing table is left as it is; a failing create keeps the last error text.
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(e.name), cols.join(QStringLiteral(", ")))))
            m_error = q.lastError().text();
    }
}

ObjectContext::~ObjectContext()
{
    {
        auto db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

const EntityModel* ObjectContext::entity(const QString& name) const
{
    for (const auto& e : m_model)
        if (e.name == name)
            return &e;
    return nullptr;
}

QList<ManagedObject> ObjectContext::fetch(const QString& entityName) const
{
    QList<ManagedObject> out;
    const EntityModel* e = entity(entityName);
    if (!e)
        return out;
    auto db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    QStringList cols;
    for (const auto& a : e->attributes)
        cols << quoted(a);
    // rowid is column 0, so attribute i is read from column i + 1.
    if (q.exec(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(cols.join(QStringLiteral(", ")), quoted(e->name)))) {
        while (q.next()) {
            ManagedObject o;
            o.entity = e->name;
            o.rowId = q.value(0).toLongLong();
            bool deleted = false;
            // A staged deletion hides a stored row whose entity and rowId both match.
            for (const auto& d : m_deleted)
                if (d.entity == o.entity && d.rowId == o.rowId)
                    deleted = true;
            if (deleted)
                continue;
            for (int i = 0; i < e->attributes.size(); ++i)
                if (!q.value(i + 1).isNull())
                    o.values.insert(e->attributes[i], q.value(i + 1).toString());
            out << o;
        }
    }
    // Staged inserts come after the stored rows and still have rowId -1.
    for (const auto& o : m_inserted)
        if (o.entity == e->name)
            out << o;
    return out;
}

void ObjectContext::insert(const QString& entityName, const QVariantMap& values)
{
    const EntityModel* e = entity(entityName);
    if (!e)
        return;
    ManagedObject o;
    o.entity = e->name;
    // Only modelled attributes are kept; other keys in values are dropped.
    for (const auto& a : e->attributes)
        if (values.contains(a))
            o.values.insert(a, values.value(a));
    m_inserted << o;
}

void ObjectContext::remove(const ManagedObject& object)
{
    // A staged object is unstaged instead: the first staged insert with the same entity and values
    // is removed, and an unmatched object changes nothing.
    if (object.rowId < 0) {
        for (int i = 0; i < m_inserted.size(); ++i) {
            if (m_inserted[i].entity == object.entity && m_inserted[i].values == object.values) {
                m_inserted.removeAt(i);
                return;
            }
        }
        return;
    }
    m_deleted << object;
}

bool ObjectContext::hasChanges() const
{
    return !m_inserted.isEmpty() || !m_deleted.isEmpty();
}

void ObjectContext::rollback()
{
    m_inserted.clear();
    m_deleted.clear();
}

bool ObjectContext::save()
{
    // With nothing staged no transaction is opened and save() succeeds.
    if (!hasChanges())
        return true;
    auto db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    // A failure rolls back the whole transaction but keeps the staged lists, so the caller can
    // retry or call rollback().
    auto fail = [&](const QSqlQuery& q) {
        m_error = q.lastError().text();
        db.rollback();
        return false;
    };
    for (const auto& d : m_deleted) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(d.entity)));
        q.addBindValue(d.rowId);
        if (!q.exec())
            return fail(q);
    }
    for (const auto& o : m_inserted) {
        // Staged inserts come only from insert(), which checks the entity, so the lookup finds it.
        const EntityModel* e = entity(o.entity);
        QStringList cols, marks;
        for (const auto& a : e->attributes) {
            cols << quoted(a);
            marks << QStringLiteral("?");
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(e->name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const auto& a : e->attributes)
            q.addBindValue(o.values.contains(a) ? o.values.value(a).toString() : QVariant());
        if (!q.exec())
            return fail(q);
    }
    if (!db.commit()) {
        m_error = db.lastError().text();
        return false;
    }
    m_inserted.clear();
    m_deleted.clear();
    m_error.clear();
    return true;
}

} // namespace pos
