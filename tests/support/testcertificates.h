// Certificates for loopback TLS tests, made with the openssl tool in a
// temporary folder: authorities and the certificates they sign, each
// NAME.pem with its key NAME.key (readable by the owner only).
#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace qiantai::test {

class TestCertificates {
public:
    QString pem(const char* name) const { return dir.filePath(QLatin1String(name) + QStringLiteral(".pem")); }
    QString key(const char* name) const { return dir.filePath(QLatin1String(name) + QStringLiteral(".key")); }

    // A self-signed authority `name`.
    bool authority(const char* name)
    {
        return dir.isValid() &&
               openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-keyout", key(name), "-out", pem(name), "-days", "2", "-subj",
                        QStringLiteral("/CN=%1").arg(QLatin1String(name)), "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"}) &&
               QFile::setPermissions(key(name), QFile::ReadOwner | QFile::WriteOwner);
    }

    // Certificate `name` for `commonName`, signed by authority `ca`, with
    // `extensions` in openssl's extension file form.
    bool signedBy(const char* ca, const char* name, const char* commonName, const char* extensions,
                  int serial)
    {
        const QString csr = dir.filePath(QLatin1String(name) + QStringLiteral(".csr"));
        const QString ext = dir.filePath(QLatin1String(name) + QStringLiteral(".ext"));
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly) || f.write(extensions) < 0)
            return false;
        f.close();
        return openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-keyout", key(name), "-out", csr, "-subj",
                        QStringLiteral("/CN=%1").arg(QLatin1String(commonName))}) &&
               openssl({"x509", "-req", "-in", csr, "-CA", pem(ca), "-CAkey", key(ca), "-set_serial",
                        QString::number(serial), "-days", "2", "-extfile", ext, "-out", pem(name)}) &&
               QFile::setPermissions(key(name), QFile::ReadOwner | QFile::WriteOwner);
    }

    QTemporaryDir dir;
    QString error; // the failed openssl command and what it printed

private:
    bool openssl(const QStringList& arguments)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), arguments);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished();
            }
            error = QStringLiteral("openssl %1: %2")
                        .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
            return false;
        }
        return true;
    }
};

} // namespace qiantai::test
