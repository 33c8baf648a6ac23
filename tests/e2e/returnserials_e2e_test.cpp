// A serial-tracked unit taken back through qiantai-host: sold with its
// serial, returned by that serial (another is refused), found returned by
// "qiantai-host serial" and sold again.
#include "e2estore.h"
#include "salekeys.h"

#include <gtest/gtest.h>

using qiantai::test::E2EStore;
using qiantai::test::HostRun;
using qiantai::test::ScreenDump;

namespace {

// Begins a store pickup at counter group 0102, which stocks 100009.
const QString Begin =
    QStringLiteral("<Enter><waitfor frmInputXsxx>0102<Enter><Enter>1001<Enter><Enter><wait 200>\n");

// 100009 with `quantity` and its serials, paid in cash; the next
// document's method picker is open.
QString SellWashers(const QStringList& serials, const QString& cash)
{
    QString k = QStringLiteral("100009<Enter><waitfor edtBm 100009>%1<Enter><waitfor frmInputXlh>\n")
                    .arg(serials.size());
    for (int i = 0; i < serials.size(); ++i)
        k += QStringLiteral("<waitfor edtXlh%1>%2<Enter>").arg(i + 1).arg(serials[i]);
    return k + QStringLiteral("<wait 200><Enter><Enter><wait 100>\n"
                              "<F1><waitfor frmKhxx><Enter><waitfor frmSelectZffs><Enter><waitfor frmFkje>%1"
                              "<Enter><waitfor Fkje_Value %1.00><Enter><waitfor frmSelect>\n")
                   .arg(cash);
}

QString Dump(E2EStore& store, const QString& name)
{
    return QStringLiteral("<dump %1>").arg(store.Path(name));
}

} // namespace

TEST(ReturnSerialsEndToEnd, AUnitIsReturnedByItsSerialAndSoldAgain)
{
    E2EStore store;
    ASSERT_TRUE(store.Ok()) << store.Error().toStdString();
    store.SetIni(QStringLiteral("Checkout"), QStringLiteral("RecordPause"), QStringLiteral("0"));

    // Two washers sold; one taken back: its quantity lowered to 1 opens the
    // serials dialog, a unit not of that sale is refused, its own is taken
    // (supervisor 0002 authorizes the return); then that unit sells again.
    const QString keys =
        Begin + SellWashers({"RT-1", "RT-2"}, QStringLiteral("8000")) + Begin +
        qiantai::test::StartReturn(
            QStringLiteral("0000000001"), true,
            QStringLiteral("<waitfor frmReturn>") + qiantai::test::ReturnQuantity(QStringLiteral("1")) +
                QStringLiteral("<waitfor frmInputXlh><waitfor edtXlh1>RT-9<Enter><waitfor frmInfo>") +
                Dump(store, QStringLiteral("wrong.txt")) +
                QStringLiteral("<Enter><wait 200>rt-1<Enter><wait 200>") +
                Dump(store, QStringLiteral("taken.txt")) +
                QStringLiteral("<F1><waitfor returnRefunds><Enter><wait 300>")) +
        SellWashers({"RT-1"}, QStringLiteral("4000")) + qiantai::test::LeaveFromPicker();
    const HostRun run = store.RunHost(QStringLiteral("0001"), QStringLiteral("0001"), keys);
    ASSERT_EQ(run.status, 0) << run.output.toStdString();

    const QString wrong =
        ScreenDump::Read(store.Path(QStringLiteral("wrong.txt"))).Label(QStringLiteral("message"));
    EXPECT_TRUE(wrong.contains(QStringLiteral("RT-9")) &&
                wrong.contains(QStringLiteral("不是原单0000000001")))
        << wrong.toStdString();
    const ScreenDump taken = ScreenDump::Read(store.Path(QStringLiteral("taken.txt")));
    ASSERT_EQ(taken.Rows(QStringLiteral("returnGrid")).size(), 1);
    EXPECT_EQ(taken.Rows(QStringLiteral("returnGrid"))[0].value(3), QStringLiteral("1.00"));

    // The return took RT-1 back; the document open beside it sold it again.
    const QString back = store.Query(QStringLiteral("SELECT f_Djh FROM tbHostReturn")).value(0).value(0);
    const QString resale =
        back == QStringLiteral("0000000003") ? QStringLiteral("0000000002") : QStringLiteral("0000000003");
    EXPECT_EQ(store.Query(QStringLiteral("SELECT f_Xlh, f_Djh, COALESCE(f_Thdjh, '-') FROM tbXlhjl ORDER BY "
                                         "f_Xlh, f_Djh")),
              (QList<QStringList>{
                  {"RT-1", "0000000001", back}, {"RT-1", resale, "-"}, {"RT-2", "0000000001", "-"}}))
        << back.toStdString();
    EXPECT_EQ(
        store.Query(QStringLiteral("SELECT printf('%.0f', f_Kcsl) FROM tbGzkc WHERE f_Gzbm = '0102' AND "
                                   "f_Spbm = '100009'")),
        (QList<QStringList>{{"8"}}));
    const HostRun found = store.RunCommand(
        {QStringLiteral("serial"), QStringLiteral("rt-1"), QStringLiteral("--db"), store.StoreFile()});
    EXPECT_EQ(found.status, 0) << found.output.toStdString();
    for (const QString& expected :
         {QStringLiteral("单据\t") + resale, QStringLiteral("退货\t未退货"),
          QStringLiteral("单据\t0000000001"), QStringLiteral("已退货（单据") + back})
        EXPECT_TRUE(found.output.contains(expected))
            << expected.toStdString() << " in " << found.output.toStdString();
}
