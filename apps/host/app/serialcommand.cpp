/*
 * Prints one tab-separated block per sale that FindSerial returns for a serial, with blocks parted
 * by a blank line, codes joined to their names and eight-digit dates set out with dashes. A store
 * that cannot be read, or a serial with no sales, goes to `err` with status 1.
 */
#include "serialcommand.h"

#include "store/serials.h"

namespace qiantai::host {
namespace {

// With an empty name only the code is shown, so no trailing space appears: ("0012", "") gives
// "0012".
QString Joined(const QString& code, const QString& name)
{
    return name.isEmpty() ? code : code + QLatin1Char(' ') + name;
}

// Only an eight-character value is split, e.g. "12345678" becomes "1234-56-78"; any other length,
// empty included, comes back unchanged.
QString DateText(const QString& yyyymmdd)
{
    if (yyyymmdd.size() != 8)
        return yyyymmdd;
    return yyyymmdd.left(4) + QLatin1Char('-') + yyyymmdd.mid(4, 2) + QLatin1Char('-') + yyyymmdd.mid(6, 2);
}

} // namespace

int RunSerial(StoreHost& host, const QString& serial, QTextStream& out, QTextStream& err)
{
    QList<SerialRecord> units;
    QString error;
    // A failed lookup and an empty result both give status 1 but differ: the first prints the
    // store's error text, the second names the serial as never sold.
    if (!FindSerial(host.store(), serial, &units, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    if (units.isEmpty()) {
        err << QStringLiteral("序列号") << serial.trimmed() << QStringLiteral("没有销售记录") << Qt::endl;
        return 1;
    }
    for (int i = 0; i < units.size(); ++i) {
        const SerialRecord& u = units[i];
        if (i > 0)
            out << Qt::endl;
        // Only the kind code YXS gets the presale label; every other code reads as a plain sale.
        const QString kind =
            u.kindCode == QLatin1String("YXS") ? QStringLiteral("预销售") : QStringLiteral("销售");
        out << QStringLiteral("序列号\t") << u.serial << Qt::endl;
        out << QStringLiteral("商品\t") << Joined(u.product, u.productName) << Qt::endl;
        out << QStringLiteral("单据\t") << u.document << QStringLiteral("（") << kind << QStringLiteral("）")
            << Qt::endl;
        out << QStringLiteral("日期\t") << DateText(u.date) << Qt::endl;
        out << QStringLiteral("柜组\t") << Joined(u.group, u.groupName) << Qt::endl;
        out << QStringLiteral("收银员\t") << Joined(u.cashier, u.cashierName) << Qt::endl;
        // The copy takes the replace, so `u` stays const; newlines become spaces so the customer
        // text stays on its one line.
        out << QStringLiteral("客户\t")
            << QString(u.customerInfo).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
        // An empty return document is what marks the unit as not returned.
        out << QStringLiteral("退货\t")
            << (u.returnDocument.isEmpty() ? QStringLiteral("未退货")
                                           : QStringLiteral("已退货（单据") + u.returnDocument +
                                                 QStringLiteral("，") + u.returnedAt + QStringLiteral("）"))
            << Qt::endl;
    }
    return 0;
}

} // namespace qiantai::host
