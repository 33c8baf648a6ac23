// One till: leases number blocks from the store into its own standby file,
// round after round with an online number between them, then numbers
// documents from its leases alone until they run out. Prints each number
// given ("O" online, "S" a leased sale number, "P" a leased pre-sale
// number) and the refusals ("R" and the message).
//   apphost_lease_worker STORE STANDBY TILL ROUNDS
#include "store/numberleases.h"
#include "store/standbystore.h"
#include "store/storehost.h"

#include "qiantai/dispids.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void Print(const char* tag, const QString& text)
{
    std::printf("%s %s\n", tag, text.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    using namespace qiantai::host;
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    QString error;
    StoreHost* host = StoreHost::create(QString::fromLocal8Bit(argv[1]), QString(), nullptr, &error);
    if (!host) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::unique_ptr<Database> standby = OpenStandby(QString::fromLocal8Bit(argv[2]), nullptr, &error);
    const QString till = QString::fromLocal8Bit(argv[3]);
    const int rounds = std::atoi(argv[4]);
    QString month;
    int status = standby && host->context().accountingMonth(&month, &error) ? 0 : 1;
    for (int i = 0; status == 0 && i < rounds; ++i) {
        for (const auto& [kind, size] : {std::pair{NumberKind::Sale, 7}, std::pair{NumberKind::PreSale, 3}}) {
            NumberBlock block;
            if (!LeaseBlock(host->store(), kind, month, till, size, host->context().stamp(), &block,
                            &error) ||
                !KeepBlock(*standby, block, &error)) {
                status = 1;
                break;
            }
        }
        QVariantList args{QStringLiteral("0001"), QStringLiteral("王丽"), QStringLiteral("0101"), QVariant(),
                          QVariant()};
        if (status == 0 && !host->invoke(qiantai::dispid::AllocateDocumentNumber, args).toBool()) {
            error = args[4].toString();
            status = 1;
        }
        if (status == 0)
            Print("O", args[3].toString());
    }
    // Offline: the leases alone, to the end.
    for (const auto& [kind, tag] : {std::pair{NumberKind::Sale, "S"}, std::pair{NumberKind::PreSale, "P"}}) {
        QString number, refusal;
        while (status == 0 && TakeLeasedNumber(*standby, kind, month, &number, &refusal))
            Print(tag, number);
        if (status == 0)
            Print("R", refusal);
    }
    if (status != 0)
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    std::fflush(stdout);
    standby.reset();
    host->release();
    return status;
}
