// The built card server's TLS: 1.2 and 1.3 with authenticated encryption
// only, and a till certificate must be one for client authentication.
// Certificates are made with the openssl tool, which is also the client.
#include "cardprocess.h"
#include "cardserverkit.h"
#include "testcertificates.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// `arguments` to the openssl tool with `input` on its standard input; its
// exit status (-1: did not run) and what it printed.
int OpenSsl(const QString& dir, const QStringList& arguments, QString* output, const QByteArray& input = {})
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A store's authority "ca", the server's certificate "server", a till's
// "till-05" and "server-as-till", the server's kind presented by a till.
class Certificates : public qiantai::test::TestCertificates {
public:
    Certificates()
    {
        ok = authority("ca") && signedBy("ca", "server", "server", "extendedKeyUsage=serverAuth\n", 2) &&
             signedBy("ca", "till-05", "till-05", "extendedKeyUsage=clientAuth\n", 3) &&
             signedBy("ca", "server-as-till", "server-as-till", "extendedKeyUsage=serverAuth\n", 4);
    }
    bool ok = false;
};

class CardServerTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(certificates_.ok) << certificates_.error.toStdString();
        ASSERT_TRUE(cards_.ok) << cards_.error.toStdString();
        server_ = std::make_unique<qiantai::test::CardServerProcess>(
            cards_.location.database,
            QStringList{QStringLiteral("--tls-cert"), certificates_.pem("server"),
                        QStringLiteral("--tls-key"), certificates_.key("server"),
                        QStringLiteral("--tls-client-ca"), certificates_.pem("ca")});
        ASSERT_NE(server_->port(), 0) << server_->output().toStdString();
    }
    // A certificate query over TLS as `till` with the openssl client's
    // `options`; what the server answered (empty: no session).
    QString ask(const char* till, const QStringList& options)
    {
        const QByteArray body =
            R"({"jsonrpc":"2.0","id":1,"method":"QueryCard","params":["1","7700000001","0101"]})";
        const QByteArray request =
            "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Content-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QString output;
        OpenSsl(certificates_.dir.path(),
                QStringList{"s_client", "-connect", QStringLiteral("127.0.0.1:%1").arg(server_->port()),
                            "-quiet", "-ign_eof", "-cert", certificates_.pem(till), "-key",
                            certificates_.key(till)} +
                    options,
                &output, request);
        const int http = output.indexOf(QLatin1String("HTTP/1.1 "));
        return http < 0 ? QString() : output.mid(http);
    }

    Certificates certificates_;
    qiantai::test::DemoCardStore cards_;
    std::unique_ptr<qiantai::test::CardServerProcess> server_;
};

} // namespace

TEST_F(CardServerTls, OnlyTls12And13WithAeadSuites)
{
    const struct {
        const char* name;
        QStringList options;
        bool served;
    } cases[] = {
        {"TLS 1.0", {"-tls1", "-cipher", "DEFAULT:@SECLEVEL=0"}, false},
        {"TLS 1.1", {"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"}, false},
        {"TLS 1.2, CBC with SHA-1", {"-tls1_2", "-cipher", "ECDHE-ECDSA-AES128-SHA:@SECLEVEL=0"}, false},
        {"TLS 1.2, GCM", {"-tls1_2", "-cipher", "ECDHE-ECDSA-AES128-GCM-SHA256"}, true},
        {"TLS 1.3", {"-tls1_3"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reply = ask("till-05", c.options);
        EXPECT_EQ(reply.startsWith(QLatin1String("HTTP/1.1 200")), c.served) << reply.toStdString();
    }
}

TEST_F(CardServerTls, ACertificateNotForClientsIsNoTill)
{
    const QString reply = ask("server-as-till", {"-tls1_3"});
    EXPECT_TRUE(reply.startsWith(QLatin1String("HTTP/1.1 403"))) << reply.toStdString();
    EXPECT_TRUE(ask("till-05", {"-tls1_3"}).startsWith(QLatin1String("HTTP/1.1 200")));
}
