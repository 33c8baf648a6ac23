// A till in a process of its own, for the kill trials of offline selling:
//   apphost_offline_worker sell STANDBY TILL   sells cash sales of 100001 from
//       its standby until it is killed; prints "ready", then "S NUMBER" once
//       each sale is recorded (confirmed to the cashier)
//   apphost_offline_worker forward STORE STANDBY TILL   forwards the outbox;
//       prints "ready", then "done" when nothing waits
#include "salepackets.h"

#include "store/forwarder.h"
#include "store/offlineselling.h"

#include <QCoreApplication>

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
    return 2;
}
