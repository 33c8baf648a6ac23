// qiantai-cardd: the card front-end server.
#include "cardserver.h"
#include "cardservice.h"
#include "cardstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

using namespace qiantai::cardd;

int main(int argc, char** argv)
{
    // Under systemd each line starts with its syslog priority, which the
    // journal keeps as the entry's priority.
    if (qEnvironmentVariableIsSet("JOURNAL_STREAM"))
        qSetMessagePattern(
            QStringLiteral("<%{if-debug}7%{endif}%{if-info}6%{endif}%{if-warning}4%{endif}"
                           "%{if-critical}3%{endif}%{if-fatal}2%{endif}>%{category}: %{message}"));
    else
        qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{category}: %{message}"));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qiantai-cardd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QIANTAI_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Card front-end: member cards and welfare certificates over "
                       "JSON-RPC 2.0 (POST /rpc)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on."),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("8529"));
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("SQLite file, or postgresql://user:password@host:port/database."),
        QStringLiteral("database"), QStringLiteral("qiantai-cardd.sqlite"));
    const QCommandLineOption demo(
        QStringLiteral("init-demo"),
        QStringLiteral("Create (or reset) the demo cards and certificates, then exit."));
    const QCommandLineOption cert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate: serve HTTPS."),
                                  QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QStringLiteral("PEM private key of --tls-cert."),
                                 QStringLiteral("file"));
    parser.addOptions({listen, port, db, demo, cert, key});
    parser.process(app);

    StoreLocation location;
    QString error;
    if (!ParseStoreLocation(parser.value(db), &location, &error)) {
        std::fprintf(stderr, "qiantai-cardd: %s\n", qPrintable(error));
        return 2;
    }
    CardStore store(location);
    if (!store.initialise(&error)) {
        std::fprintf(stderr, "qiantai-cardd: database: %s\n", qPrintable(error));
        return 1;
    }
    if (parser.isSet(demo)) {
        if (!store.putDemoData(HashCost::Interactive, &error)) {
            std::fprintf(stderr, "qiantai-cardd: demo data: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("demo cards and certificates written\n");
        return 0;
    }

    bool portOk = false;
    const int portNumber = parser.value(port).toInt(&portOk);
    if (!portOk || portNumber < 0 || portNumber > 65535) {
        std::fprintf(stderr, "qiantai-cardd: bad port %s\n", qPrintable(parser.value(port)));
        return 2;
    }

    // Signals are taken by one thread, which stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CardService service(store);
    CardServer server(CardMethods(service));
    std::string bindError;
    const ServerTls tls{parser.value(cert).toStdString(), parser.value(key).toStdString()};
    if (!server.bind(parser.value(listen).toStdString(), portNumber, tls, &bindError)) {
        std::fprintf(stderr, "qiantai-cardd: %s\n", bindError.c_str());
        return 1;
    }
    std::printf("qiantai-cardd listening on %s:%d\n", qPrintable(parser.value(listen)), server.port());
    std::fflush(stdout);

    std::thread waiter([&server, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
    });
    server.run();
    // run() may also end on its own (listen failure): wake the waiter.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
