// The postgresql:// URL of a store or centre database, read into what the
// Qt PostgreSQL driver takes: host, port, database, user and the other
// libpq connection parameters (sslmode, sslrootcert, sslcert, sslkey,
// connect_timeout, application_name…) as its connect options.
#pragma once

#include "base/result.h"

#include <QString>

namespace qiantai::host {

struct PostgresLocation {
    QString host; // a name, an address or a socket folder; empty: localhost
    int port = -1;
    QString database;
    QString user;
    QString connectOptions; // "key='value';…" for QSqlDatabase::setConnectOptions
};

// Whether `location` names a PostgreSQL database rather than a SQLite file.
bool IsPostgresUrl(const QString& location);

// Refuses a URL with a password: the command line is visible to every local
// user; libpq reads it from PGPASSFILE, ~/.pgpass or PGPASSWORD instead.
Result<PostgresLocation> ReadPostgresUrl(const QString& location);

} // namespace qiantai::host
