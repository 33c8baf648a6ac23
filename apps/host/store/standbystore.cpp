/*
 * Finds, configures and opens the till's standby database. DefaultStandbyPath picks a file under
 * the user's state directory, or a system path when there is no usable home. ReadOfflineSettings
 * reads the station ini's Offline section, falling back to those defaults. OpenStandby creates the
 * directory and file with owner-only permissions before the database opens it. It then opens with
 * migration and runs the standby script.
 */
#include "standbystore.h"

#include "hostcontext.h"

#include "sqldialect.h"

#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>

namespace qiantai::host {

QString DefaultStandbyPath()
{
    // XDG_STATE_HOME is used when set. Otherwise the file goes under ~/.local/state, unless home
    // is empty, the root directory or not writable.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty()) {
        const QString home = QDir::homePath();
        if (home.isEmpty() || home == QDir::rootPath() || !QFileInfo(home).isWritable())
            return QStringLiteral("/var/lib/qiantai/standby.db");
        state = home + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/qiantai/standby.db");
}

OfflineSettings ReadOfflineSettings()
{
    const QString section = QStringLiteral("Offline");
    OfflineSettings s;
    s.enabled = StationIni::boolValue(section, QStringLiteral("Enabled"), false);
    s.store = StationIni::value(section, QStringLiteral("Store")).trimmed();
    if (s.store.isEmpty())
        s.store = DefaultStandbyPath();
    s.till = StationIni::value(section, QStringLiteral("Till")).trimmed();
    if (s.till.isEmpty())
        s.till = HostContext::DefaultTillName();
    // A missing RefreshMinutes gives 5. Zero or a negative value is raised to 1.
    s.refreshMinutes = std::max(1, StationIni::intValue(section, QStringLiteral("RefreshMinutes"), 5));
    return s;
}

std::unique_ptr<Database> OpenStandby(const QString& path, const HostClock* clock, QString* error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("不能建立备用数据库的目录：") + info.absolutePath();
        return nullptr;
    }
    // The directory is set to owner-only access; the result of this call is not checked, unlike
    // the file's.
    QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Made empty with the owner's rights only before SQLite opens it; its
    // journal files take the same mode.
    if (!info.exists()) {
        QFile f(path);
        // NewOnly fails if the file appeared after the exists() check, so an existing file is
        // never truncated.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            *error = QStringLiteral("不能建立备用数据库：") + path + QStringLiteral("（") + f.errorString() +
                     QStringLiteral("）");
            return nullptr;
        }
    }
    // Applied on every open, so an existing file is also brought back to owner read and write
    // only.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        *error = QStringLiteral("不能设置备用数据库的权限：") + path;
        return nullptr;
    }
    // The standby is the till's own: it is given the store's schema itself.
    std::unique_ptr<Database> db = Database::open(path, DatabaseKind::Store, clock, error, OpenMode::Migrate);
    if (!db)
        return nullptr;
    // Runs after the migrating open, on a database that already has the store's schema.
    if (!db->runScript(SchemaText(QStringLiteral("standby/standby.sql")), error))
        return nullptr;
    return db;
}

} // namespace qiantai::host
