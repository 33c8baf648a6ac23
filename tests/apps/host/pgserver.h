// A private PostgreSQL server for the tests: initdb in a temporary folder,
// listening only on a unix socket there. Absent binaries mean no server;
// tests then skip.
#pragma once

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qiantai::host::test {

// Owns a temporary folder that holds the data directory, the socket, the log and, for loopback
// servers, a certificate folder; the server is stopped in the destructor before the folder is
// removed, because members are destroyed after the destructor body.
class PgServer {
public:
    // The shared server of this test run; null when it cannot be started.
    static PgServer* instance()
    {
        // Started on the first call only, with thread-safe initialisation of a function-local
        // static; a failed start stays null for the rest of the run, and the server is stopped
        // when the static is destroyed at exit.
        static std::unique_ptr<PgServer> server = start();
        return server.get();
    }

    // A server of the caller's own, which it may restart.
    static std::unique_ptr<PgServer> startPrivate() { return start(); }

    // Restarts the server: "fast" (sessions told and ended) or "immediate"
    // (killed without a word); false when it did not come back.
    bool restart(const QString& mode)
    {
        // The -w flag makes pg_ctl wait until the server accepts connections again, so a true
        // result means it is reachable.
        return run(pgBin(QStringLiteral("pg_ctl")),
                   {QStringLiteral("-D"), data_, QStringLiteral("-m"), mode, QStringLiteral("-w"),
                    QStringLiteral("-l"), dir_.filePath(QStringLiteral("log")), QStringLiteral("restart")});
    }
    // Fast shutdown, waiting until it is down; startAgain brings it back with the same options.
    bool stop()
    {
        return run(pgBin(QStringLiteral("pg_ctl")),
                   {QStringLiteral("-D"), data_, QStringLiteral("-m"), QStringLiteral("fast"),
                    QStringLiteral("-w"), QStringLiteral("stop")});
    }
    // Reuses options_, so the server comes back on the same socket folder, port and listen
    // addresses, and stored URLs stay valid.
    bool startAgain()
    {
        return run(pgBin(QStringLiteral("pg_ctl")),
                   {QStringLiteral("-D"), data_, QStringLiteral("-o"), options_, QStringLiteral("-w"),
                    QStringLiteral("-l"), dir_.filePath(QStringLiteral("log")), QStringLiteral("start")});
    }
    // The unix socket the server listens on.
    QString socketPath() const { return dir_.filePath(QStringLiteral(".s.PGSQL.%1").arg(port_)); }

    ~PgServer()
    {
        // Only a server whose pg_ctl start succeeded is stopped; immediate mode ends it without a
        // shutdown checkpoint.
        if (started_)
            run(pgBin(QStringLiteral("pg_ctl")), {QStringLiteral("-D"), data_, QStringLiteral("-m"),
                                                  QStringLiteral("immediate"), QStringLiteral("stop")});
    }

    // A new empty database; its postgresql:// URL.
    QString createDatabase()
    {
        // Names are t<pid>_<n>, so successive calls give t4321_1, t4321_2 and so on.
        const QString name = QStringLiteral("t%1_%2").arg(getpid()).arg(++count_);
        admin(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + name});
        return url(name, QStringLiteral("postgres"));
    }

    // The URL of `database` for `user`, over the server's socket.
    QString url(const QString& database, const QString& user) const
    {
        return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
            .arg(database, dir_.path())
            .arg(port_)
            .arg(user);
    }

    // Runs `statements` in `database` as the superuser; the first error, or
    // an empty text.
    QString admin(const QString& database, const QStringList& statements)
    {
        // Stays empty while everything succeeds; the first failure is kept and later statements
        // are skipped.
        QString failed;
        {
            // A fixed connection name; addDatabase replaces an existing connection of that name,
            // so admin calls must not overlap.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pgadmin"));
            db.setHostName(dir_.path());
            db.setPort(port_);
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(database);
            // If opening fails, no statement runs, since failed is already set.
            if (!db.open())
                failed = db.lastError().text();
            for (const QString& sql : statements) {
                QSqlQuery q(db);
                // Once one statement has failed, the rest are not executed, although a query
                // object is still built for each.
                if (failed.isEmpty() && !q.exec(sql))
                    failed = sql + QStringLiteral(": ") + q.lastError().text();
            }
            // The inner scope ends db and the queries before removeDatabase, which Qt requires so
            // the connection is no longer in use when it is removed.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pgadmin"));
        return failed;
    }

    // A server of the calling test's own that also listens on loopback TCP
    // (a free port), with TLS when `tls`: a test authority signs the
    // server's certificate for "localhost" (caFile()). Null when it cannot
    // be started.
    static std::unique_ptr<PgServer> startOnLoopback(bool tls)
    {
        // Kept on the heap so it can be moved into the server and live as long as it;
        // QTemporaryDir deletes its folder when destroyed, which happens on every early return.
        auto certs = std::make_unique<QTemporaryDir>();
        const int port = FreeLoopbackPort();
        if (!certs->isValid() || port <= 0 || (tls && !MakeCertificates(certs->path())))
            return nullptr;
        // As root the server runs as the postgres account, so the certificate folder (the empty
        // suffix) and the key and certificate files must belong to it; any lookup or chown failure
        // gives null.
        if (getuid() == 0 && tls) {
            const passwd* pw = getpwnam("postgres");
            for (const char* f : {"", "/server.key", "/server.crt"})
                if (!pw || chown(QFile::encodeName(certs->path() + QLatin1String(f)).constData(), pw->pw_uid,
                                 pw->pw_gid) != 0)
                    return nullptr;
        }
        // Both %1 placeholders take the same certificate folder path; without TLS no extra options
        // are added.
        const QString options =
            tls ? QStringLiteral("-c ssl=on -c ssl_cert_file=%1/server.crt -c ssl_key_file=%1/server.key")
                      .arg(certs->path())
                : QString();
        std::unique_ptr<PgServer> s = start(QStringLiteral("127.0.0.1"), port, options);
        if (!s)
            return nullptr;
        // Moved in only after a successful start; a failed start drops the folder on return.
        s->certs_ = std::move(certs);
        return s;
    }

    // A server of the calling test's own on a unix socket, with these
    // server options (e.g. "-c wal_level=logical"). Null when it cannot be
    // started.
    static std::unique_ptr<PgServer> startOwn(const QString& options) { return start(QString(), 0, options); }

    int port() const { return port_; }
    QString socketDir() const { return dir_.path(); }
    // Empty only for servers without a certificate folder, meaning those not started by
    // startOnLoopback.
    QString caFile() const { return certs_ ? certs_->filePath(QStringLiteral("ca.crt")) : QString(); }

private:
    // Private, so start() is the only place a server is created, and the checks on binaries,
    // folder and driver always run first.
    PgServer() = default;

    static int FreeLoopbackPort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialisation leaves sin_port at 0, which is what asks the kernel to choose.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = -1;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0)
            close(fd);
        return port;
    }

    // A test authority (ca.crt) and a server certificate for localhost.
    static bool MakeCertificates(const QString& dir)
    {
        // A step succeeds only on a normal exit with code 0 within 60 seconds; a missing openssl
        // binary fails the step.
        const auto openssl = [&](const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(dir);
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        QFile ext(dir + QStringLiteral("/server.ext"));
        // The subjectAltName extension lets clients verifying the host name accept the certificate
        // for localhost.
        if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=DNS:localhost\n") < 0)
            return false;
        ext.close();
        // Three openssl steps run in order and stop at the first failure: a self-signed authority
        // valid two days, an unencrypted key and request for CN localhost, and a certificate
        // signed by the authority with the extension. Then the key is made readable by its owner
        // only, because PostgreSQL rejects key files with wider permissions.
        return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                        QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=qiantai test CA"),
                        QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                        QStringLiteral("ca.crt")}) &&
               openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                        QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                        QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                        QStringLiteral("server.csr")}) &&
               openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                        QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                        QStringLiteral("server.ext"), QStringLiteral("-out"),
                        QStringLiteral("server.crt")}) &&
               QFile::setPermissions(dir + QStringLiteral("/server.key"),
                                     QFile::ReadOwner | QFile::WriteOwner);
    }

    // Looks under /usr/lib/postgresql and returns the bin folder of the last entry in name order
    // that holds initdb, so with 15 and 16 installed, 16 is used; returns empty when none exists.
    static QString binDir()
    {
        const QDir root(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (auto it = versions.crbegin(); it != versions.crend(); ++it)
            if (QFile::exists(root.filePath(*it + QStringLiteral("/bin/initdb"))))
                return root.filePath(*it + QStringLiteral("/bin"));
        return {};
    }
    QString pgBin(const QString& tool) const { return bin_ + QLatin1Char('/') + tool; }

    // Runs a server tool, as the postgres account when we are root.
    bool run(const QString& program, const QStringList& args) const
    {
        // Under root, the tools run through runuser as postgres, since initdb and the server
        // refuse to run as root.
        QProcess p;
        if (getuid() == 0) {
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                           QStringLiteral("--"), program} +
                                                   args);
        } else {
            p.start(program, args);
        }
        // True only on a normal exit with code 0 within 120 seconds.
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // With no listen address and port 0 the server listens only on its socket; startOnLoopback and
    // startOwn pass their own values.
    static std::unique_ptr<PgServer> start(const QString& listen = QString(), int port = 0,
                                           const QString& extraOptions = QString())
    {
        std::unique_ptr<PgServer> s(new PgServer);
        s->bin_ = binDir();
        // Missing server binaries, a temporary folder that could not be made, or no QPSQL driver
        // all give null, which is the case where tests skip.
        if (s->bin_.isEmpty() || !s->dir_.isValid() ||
            !QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return nullptr;
        if (getuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            // The runuser'd initdb and server must be able to write into the folder, so it is
            // handed to postgres first.
            if (!pw || chown(s->dir_.path().toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
                return nullptr;
        }
        s->data_ = s->dir_.filePath(QStringLiteral("data"));
        // Without a given port, one is drawn from 20000 to 39999; on a socket-only server it only
        // names the socket file.
        s->port_ = port > 0 ? port : 20000 + int(QRandomGenerator::global()->bounded(20000));
        // The data directory is made with trust authentication, so the URLs need no password.
        if (!s->run(s->pgBin(QStringLiteral("initdb")),
                    {QStringLiteral("-D"), s->data_, QStringLiteral("-U"), QStringLiteral("postgres"),
                     QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                     QStringLiteral("--locale=C.UTF-8")}))
            return nullptr;
        // For example, "-k /tmp/abc -c listen_addresses='' -p 23456 -F ": the empty listen list
        // turns TCP off, and -F turns fsync off.
        s->options_ = QStringLiteral("-k %1 -c listen_addresses='%2' -p %3 -F %4")
                          .arg(s->dir_.path(), listen)
                          .arg(s->port_)
                          .arg(extraOptions);
        const QString& options = s->options_;
        if (!s->run(s->pgBin(QStringLiteral("pg_ctl")),
                    {QStringLiteral("-D"), s->data_, QStringLiteral("-o"), options, QStringLiteral("-w"),
                     QStringLiteral("-l"), s->dir_.filePath(QStringLiteral("log")), QStringLiteral("start")}))
            return nullptr;
        // Set only after a successful start, so the destructor never calls stop for a server that
        // was never running.
        s->started_ = true;
        return s;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> certs_;
    // options_ is kept so that startAgain can reuse it.
    QString bin_, data_, options_;
    int port_ = 0;
    // Incremented by createDatabase to keep names unique within this server.
    int count_ = 0;
    bool started_ = false;
};

} // namespace qiantai::host::test
