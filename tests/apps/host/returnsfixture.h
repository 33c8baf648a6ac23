// Returns over the demo store: a recorded sale to return, and the return
// operations' argument lists in the module's shape.
#pragma once

#include "recordingfixture.h"

#include "qiantai/hostcontract.h"

namespace qiantai::host::test {

struct Take {
    int line; // the original's f_Dnxh
    double quantity;
};

inline DataPacket ReturnLinesPacket(const QList<Take>& takes)
{
    DataPacket p = contract::PacketWithColumns(contract::ReturnRequestLineColumns);
    for (const Take& t : takes)
        p.appendRow({t.line, t.quantity});
    return p;
}

// Refund rows: no change row.
inline DataPacket RefundPacket(const QList<Pay>& refunds)
{
    DataPacket p = contract::PacketWithColumns(contract::PaymentColumns);
    for (const Pay& e : refunds)
        p.appendRow({e.type, e.amount, e.card, e.account, 0});
    return p;
}

class ReturnsTest : public RecordingTest {
protected:
    // Records a sale of `lines` paid with `pay` (and bank card rows) and
    // gives its number.
    QString sell(const QList<Line>& lines, const QList<Pay>& pay, double due,
                 const QList<QStringList>& cards = {})
    {
        const QString number = allocate();
        QList<QStringList> rows = cards;
        for (QStringList& r : rows)
            r[1] = number;
        QVariantList args = saleArgs(number, SaleLinesPacket(lines),
                                     PaymentBundle(PaymentPacket(pay, due), CardPacket(rows)));
        EXPECT_TRUE(save(args)) << args.last().toString().toStdString();
        return number;
    }
    QString returnNumber()
    {
        contract::AllocateReturnNumber::Request r{QStringLiteral("0001"), QStringLiteral("王丽"),
                                                  QStringLiteral("0101")};
        QVariantList args = contract::AllocateReturnNumber::args(r);
        EXPECT_TRUE(call(dispid::AllocateReturnNumber, args).toBool())
            << args[contract::AllocateReturnNumber::Message].toString().toStdString();
        return contract::AllocateReturnNumber::answer(args).number;
    }
    // 930: the answer, or the refusal in `refusal`.
    bool load(const QString& original, contract::LoadReturnOriginal::Answer* answer,
              QString* refusal = nullptr)
    {
        QVariantList args = contract::LoadReturnOriginal::args({original});
        const bool ok = call(dispid::LoadReturnOriginal, args).toBool();
        if (refusal)
            *refusal = args[contract::LoadReturnOriginal::RefusalOf(args)].toString();
        if (ok && answer)
            *answer = contract::LoadReturnOriginal::answer(args);
        return ok;
    }
    QVariantList returnArgs(const QString& number, const QString& original, const QList<Take>& takes,
                            const QList<Pay>& refunds, const QList<QStringList>& cards = {},
                            const QString& cashier = QStringLiteral("0001"))
    {
        return contract::SaveReturn::args({number, cashier, QStringLiteral("王丽"), QStringLiteral("tag"),
                                           original, ReturnLinesPacket(takes), RefundPacket(refunds),
                                           CardPacket(cards)});
    }
    // 932; the refusal in `refusal`.
    bool giveBack(QVariantList& args, QString* refusal = nullptr)
    {
        const bool ok = call(dispid::SaveReturn, args).toBool();
        if (refusal)
            *refusal = args[contract::SaveReturn::RefusalOf(args)].toString();
        return ok;
    }
    // 933: a terminal refund `row` (CardColumns) of `original` by `cashier`,
    // part of a bank card refund of `refundFen`; the refusal in `refusal`.
    bool registerRefund(const QString& original, const QString& number, const QStringList& row,
                        qint64 refundFen, QString* refusal = nullptr,
                        const QString& cashier = QStringLiteral("0001"))
    {
        QVariantList args =
            contract::RegisterCardRefund::args({original, number, cashier, refundFen, CardPacket({row})});
        const bool ok = call(dispid::RegisterCardRefund, args).toBool();
        if (refusal)
            *refusal = args[contract::RegisterCardRefund::Message].toString();
        return ok;
    }
    // What a line of the original can still give back: quantity and amount.
    std::pair<double, double> left(const QString& original, int line)
    {
        contract::LoadReturnOriginal::Answer a;
        if (!load(original, &a))
            return {0, 0};
        for (int r = 0; r < a.lines.rowCount(); ++r)
            if (a.lines.value(r, QStringLiteral("f_Dnxh")).toInt() == line)
                return {a.lines.value(r, QStringLiteral("f_Ktsl")).toDouble(),
                        a.lines.value(r, QStringLiteral("f_Ktje")).toDouble()};
        return {0, 0};
    }
};

} // namespace qiantai::host::test
