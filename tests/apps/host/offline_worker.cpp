// A till in a process of its own, for the kill trials of offline selling:
//   apphost_offline_worker sell STANDBY TILL   sells cash sales of 100001 from
//       its standby until it is killed; prints "ready", then "S NUMBER" once
//       each sale is recorded (confirmed to the cashier)
//   apphost_offline_worker forward STORE STANDBY TILL   forwards the outbox;
//       prints "ready", then "done" when nothing waits
//   apphost_offline_worker till STORE STANDBY TILL   a whole till host over
//       the store with its standby: once what waits is forwarded and the
//       standby refreshed, prints "ready", then on "go" (standard input)
//       sells cash sales of 100001 through the host's operations, printing
//       "S NUMBER" once each is recorded, until it is killed
#include "salepackets.h"

#include "store/forwarder.h"
#include "store/offlineselling.h"
#include "store/storehost.h"

#include "qiantai/dispids.h"
#include "qiantai/hostcontract.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <cstdio>

namespace {

void Print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int Fail(const QString& error)
{
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
}

int RunTill(const QString& storeUrl, const QString& standby, const QString& till)
{
    using namespace qiantai::host;
    using namespace qiantai::host::test;
    Database::setReconnectTime(300);
    const auto clock = std::make_shared<FixedHostClock>(QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0)));
    QString error;
    StoreHost* host = StoreHost::create(storeUrl, QString(), clock, &error);
    if (!host)
        return Fail(error);
    OfflineSettings offline;
    offline.enabled = true;
    offline.store = standby;
    offline.till = till;
    offline.retrySeconds = 1;
    host->startStandby(offline);
    const auto failed = [host](const QString& why) {
        host->release();
        return Fail(why);
    };
    // As the sales screen does, it asks the host's state until the sales a
    // till before it left are forwarded and the standby is fresh.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QVariantList state = qiantai::contract::GetOfflineState::args({QString()});
        if (host->invoke(qiantai::dispid::GetOfflineState, state).toBool() &&
            !qiantai::contract::GetOfflineState::answer(state).offline &&
            host->standby()->last().refreshes > 0)
            break;
        if (waited.elapsed() > 120000)
            return failed(QStringLiteral("not online with a fresh standby: ") +
                          host->standby()->last().message + host->standby()->last().forwardMessage);
        QThread::msleep(50);
    }
    if (!host->standby()->last().ok)
        return failed(QStringLiteral("standby not refreshed: ") + host->standby()->last().message);
    Print(QStringLiteral("ready"));
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return failed(QStringLiteral("no go"));
    for (;;) {
        QVariantList number{QStringLiteral("0001"), QStringLiteral("王丽"), QStringLiteral("0101"),
                            QVariant(), QVariant()};
        if (!host->invoke(qiantai::dispid::AllocateDocumentNumber, number).toBool())
            return failed(number[4].toString());
        const QString n = number[3].toString();
        QVariantList sale = SaveSaleArgs(n, SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}}),
                                         PaymentBundle(PaymentPacket({{0, 3000}}, 2999.0), CardPacket()));
        if (!host->invoke(qiantai::dispid::SaveSale, sale).toBool())
            return failed(sale.last().toString());
        Print(QStringLiteral("S ") + n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace qiantai::host;
    using namespace qiantai::host::test;
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const SystemHostClock clock;
    QString error;
    if (mode == QLatin1String("sell") && argc == 4) {
        auto offline = OfflineSelling::open(QString::fromLocal8Bit(argv[2]), &clock, &error);
        if (!offline)
            return Fail(error);
        qiantai::host::HostContext ctx;
        ctx.clock = &clock;
        ctx.till = QString::fromLocal8Bit(argv[3]);
        if (!offline->enter(ctx, &error))
            return Fail(error);
        Print(QStringLiteral("ready"));
        for (;;) {
            QString number;
            if (!offline->allocate(ctx, NumberKind::Sale, QStringLiteral("0001"), QStringLiteral("0101"),
                                   &number, &error))
                return Fail(error);
            SaleDocument doc;
            doc.number = number;
            doc.cashier = QStringLiteral("0001");
            doc.group = QStringLiteral("0101");
            doc.lines = SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}});
            doc.bundle = PaymentBundle(PaymentPacket({{0, 3000}}, 2999.0), CardPacket());
            double points = 0;
            if (!offline->record(ctx, doc, QString(), &points, &error))
                return Fail(error);
            Print(QStringLiteral("S ") + number);
        }
    }
    if (mode == QLatin1String("forward") && argc == 5) {
        auto store = Database::open(QString::fromLocal8Bit(argv[2]), DatabaseKind::Store, &clock, &error);
        auto offline = OfflineSelling::open(QString::fromLocal8Bit(argv[3]), &clock, &error);
        if (!store || !offline)
            return Fail(error);
        ForwarderLock lock(QString::fromLocal8Bit(argv[3]));
        if (!lock.acquire())
            return Fail(QStringLiteral("locked"));
        Print(QStringLiteral("ready"));
        ForwardSummary summary;
        if (!ForwardOutbox(*store, offline->standby(), QString::fromLocal8Bit(argv[4]), &summary, &error))
            return Fail(error);
        Print(QStringLiteral("done"));
        return 0;
    }
    if (mode == QLatin1String("till") && argc == 5)
        return RunTill(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]));
    return 2;
}
