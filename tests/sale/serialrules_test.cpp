/*
 * Tests the rules for serial-tracked sale lines, from one typed serial through to the packet sent
 * with the payment. Typed text is first normalised by trimming and upper-casing, then checked for
 * being empty, for its characters and for a 40-character limit. SerialUnits and SerialsComplete
 * decide how many serials a line needs and whether it has them. SerialEntryRules checks each entry
 * box against its own line, the other lines and a host callback. The last tests cover receipt
 * layout and the serial packet.
 */
#include "base/serialnumber.h"
#include "sale/packets.h"
#include "sale/salesession.h"
#include "sale/serialrules.h"

#include "qiantai/hostcontract.h"

#include <gtest/gtest.h>

using namespace qiantai;

namespace {

// Returns the record just added so that a test can change it in place.
TSaleRecord& AddLine(TSaleRecords& lines, const QString& code, double quantity, bool tracked,
                     const QStringList& serials = {})
{
    TSaleRecord& l = lines.Add();
    l.ProductCode = code;
    l.ProductName = QStringLiteral("滚筒洗衣机");
    l.Quantity = quantity;
    l.SerialTracked = tracked ? 1 : 0;
    l.Serials = serials;
    return l;
}

} // namespace

TEST(SerialText, NormalisedAndChecked)
{
    const struct {
        const char* given;
        const char* kept;
        // The fault expected for the normalised text, not for the raw input.
        SerialTextFault fault;
    } cases[] = {
        {" ab-12 ", "AB-12", SerialTextFault::None},
        {"SN0001", "SN0001", SerialTextFault::None},
        {"", "", SerialTextFault::Empty},
        {"   ", "", SerialTextFault::Empty},
        {"AB 12", "AB 12", SerialTextFault::BadCharacter},
        {"AB_12", "AB_12", SerialTextFault::BadCharacter},
        {"A'; DROP TABLE tbXlhjl--", "A'; DROP TABLE TBXLHJL--", SerialTextFault::BadCharacter},
        {"１２３", "１２３", SerialTextFault::BadCharacter}, // full-width digits
        {"洗衣机1", "洗衣机1", SerialTextFault::BadCharacter},
        {"Ａ1", "Ａ1", SerialTextFault::BadCharacter},
        {"12\t3", "12\t3", SerialTextFault::BadCharacter},
        {"1234567890123456789012345678901234567890", "1234567890123456789012345678901234567890",
         SerialTextFault::None},
        {"12345678901234567890123456789012345678901", "12345678901234567890123456789012345678901",
         SerialTextFault::TooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // Normalising only trims and upper-cases ASCII letters: "Ａ1" and "１２３" come through
        // unchanged and are refused later as BadCharacter, and inner spaces or tabs are kept.
        const QString kept = NormalisedSerial(QString::fromUtf8(c.given));
        EXPECT_EQ(kept, QString::fromUtf8(c.kept));
        EXPECT_EQ(CheckSerialText(kept), c.fault);
        // Every fault except None has a message to show.
        EXPECT_EQ(SerialTextFaultMessage(c.fault).isEmpty(), c.fault == SerialTextFault::None);
    }
}

TEST(SerialRules, UnitsAndCompleteness)
{
    const struct {
        double quantity;
        bool tracked;
        int serials;
        int units;
        // A tracked line with a whole positive quantity needs that many units; 1.5, 0 or -1 gives
        // -1 and is never complete. Untracked lines need 0 and are complete, even at 0.5.
        bool complete;
    } cases[] = {
        {2, true, 2, 2, true},    {2, true, 1, 2, false},    {2, true, 0, 2, false},
        {2, true, 3, 2, false},   {1.5, true, 1, -1, false}, {0, true, 0, -1, false},
        {-1, true, 0, -1, false}, {2, false, 0, 0, true},    {0.5, false, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.quantity << " tracked " << c.tracked << " serials " << c.serials);
        TSaleRecords lines;
        QStringList serials;
        for (int i = 0; i < c.serials; ++i)
            serials << QStringLiteral("S%1").arg(i);
        const TSaleRecord& l = AddLine(lines, "100009", c.quantity, c.tracked, serials);
        EXPECT_EQ(SerialUnits(l), c.units);
        EXPECT_EQ(SerialsComplete(l), c.complete);
        // With a single line, the first line missing serials is either index 0 or none (-1).
        EXPECT_EQ(FirstLineMissingSerials(lines), c.complete ? -1 : 0);
    }
}

TEST(SerialRules, TheFirstLineWithoutItsSerialsIsNamed)
{
    TSaleRecords lines;
    AddLine(lines, "100001", 1, false);
    AddLine(lines, "100009", 2, true, {"A1", "A2"});
    AddLine(lines, "100009", 2, true, {"B1"});
    // Index 2 counts from 0; the message counts from 1 (第3行) and names the 2 serials that the
    // quantity needs.
    EXPECT_EQ(FirstLineMissingSerials(lines), 2);
    const QString message = MissingSerialsMessage(lines, 2);
    EXPECT_TRUE(message.contains(QStringLiteral("第3行"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("2个序列号"))) << message.toStdString();
}

TEST(SerialRules, AChangedQuantityDropsTheSerials)
{
    TSaleRecords lines;
    TSaleRecord& l = AddLine(lines, "100009", 2, true, {"A1", "A2"});
    // SerialsWanted is given the earlier quantity: with the same quantity and complete serials it
    // asks for nothing; with a different quantity it clears the serials and asks again.
    EXPECT_FALSE(SerialsWanted(l, 2)); // unchanged and complete
    EXPECT_EQ(l.Serials.size(), 2);
    l.Quantity = 3;
    EXPECT_TRUE(SerialsWanted(l, 2));
    EXPECT_TRUE(l.Serials.isEmpty());
    TSaleRecord& untracked = AddLine(lines, "100001", 3, false);
    EXPECT_FALSE(SerialsWanted(untracked, 1));
}

TEST(SerialEntry, EachBoxIsRefusedWithItsOwnMessage)
{
    TSaleRecords lines;
    AddLine(lines, "100009", 1, true, {"OTHER-1"});
    AddLine(lines, "100001", 1, false, {});
    AddLine(lines, "100009", 3, true);
    QStringList asked;
    // Rules for line index 2, which has 3 units. The callback is the host check: it records each
    // product/serial it sees and refuses SOLD-1.
    SerialEntryRules rules(lines, 2, [&](const QString& product, const QString& serial) -> Result<> {
        asked << product + "/" + serial;
        if (serial == QLatin1String("SOLD-1"))
            return Failure{QStringLiteral("序列号SOLD-1已经售出")};
        return {};
    });
    ASSERT_EQ(rules.Units(), 3);
    // Box 0 takes W-1 first, so that later boxes can clash with it.
    ASSERT_TRUE(rules.Take(0, " w-1 ")) << "a first unit";
    // Refusals run from the text form, to the same line (本行), to other lines of the document
    // (OTHER-1 on 本单第1行), to the host. Box 5 lies past 3 units and is named 第6个 because messages
    // count from 1.
    const struct {
        int box;
        const char* text;
        const char* refusal;
    } refused[] = {
        {1, "", "序列号不能为空"},
        {1, "W 2", "字母、数字"},
        {1, "W-1", "本行第1台"},
        {1, "w-1", "本行第1台"},
        {1, "other-1", "本单第1行"},
        {1, "SOLD-1", "已经售出"},
        {1, "1234567890123456789012345678901234567890X", "40"},
        {5, "W-5", "没有第6个"},
    };
    // Of these, only SOLD-1 gets past the checks before the host, so only it joins W-1 in the
    // host's record.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        const Result<QString> taken = rules.Take(c.box, QString::fromUtf8(c.text));
        ASSERT_FALSE(taken);
        EXPECT_TRUE(taken.error().contains(QString::fromUtf8(c.refusal))) << taken.error().toStdString();
    }
    // Only well-formed serials new to the document reach the host.
    EXPECT_EQ(asked, (QStringList{"100009/W-1", "100009/SOLD-1"}));
    // The taken value is the normalised serial.
    const Result<QString> second = rules.Take(1, "w-2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value(), QStringLiteral("W-2"));

    // At the end every box again: a box changed after it was taken counts.
    int failed = -1;
    // TakeAll checks every box again; "w-2" normalises to the same serial as box 1, so the failure
    // is at index 2.
    const Result<QStringList> repeated = rules.TakeAll({"W-1", "W-2", "w-2"}, &failed);
    EXPECT_FALSE(repeated);
    EXPECT_EQ(failed, 2);
    const Result<QStringList> all = rules.TakeAll({"W-1", "W-2", "W-3"}, &failed);
    ASSERT_TRUE(all) << all.error().toStdString();
    EXPECT_EQ(all.value(), (QStringList{"W-1", "W-2", "W-3"}));
}

TEST(SerialReceipt, LinesFitTheWidth)
{
    // Serials are joined with ", " after the "序列号: " prefix. When the next serial does not fit,
    // the line ends with a comma and goes on, indented by eight spaces. A serial longer than the
    // room left is put on a line of its own and is not cut.
    EXPECT_TRUE(SerialReceiptLines({}, 40).isEmpty());
    EXPECT_EQ(SerialReceiptLines({"A1"}, 40), QStringList{QStringLiteral("序列号: A1")});
    EXPECT_EQ(SerialReceiptLines({"A1", "A2"}, 40), QStringList{QStringLiteral("序列号: A1, A2")});
    const QString long40(40, QLatin1Char('9'));
    EXPECT_EQ(SerialReceiptLines({"A1", long40, "B2"}, 40),
              (QStringList{QStringLiteral("序列号: A1,"), "        " + long40 + ",", "        B2"}));
}

TEST(SerialPacket, TravelsBesideTheLinesOnlyWhenThereAreSerials)
{
    SaleSession s;
    // The temporary LineEdit ends with this statement, so the totals are summed again before the
    // bundle is built.
    AddLine(SaleDocument::LineEdit(s).Lines(), "100001", 1, false);
    // With no serials the bundle keeps its base size; only a line that has serials grows it to
    // SizeWithSerials, with the packet at the Serials index.
    EXPECT_EQ(PaymentBundle(s).toList().size(), int(contract::bundle::Size));

    AddLine(SaleDocument::LineEdit(s).Lines(), "100009", 2, true, {"A1", "A2"});
    const QVariantList bundle = PaymentBundle(s).toList();
    ASSERT_EQ(bundle.size(), int(contract::bundle::SizeWithSerials));
    const DataPacket serials = packetFromVariant(bundle[contract::bundle::Serials]);
    ASSERT_EQ(serials.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // f_Dnxh is 1 because the tracked line is the second line of the document.
        EXPECT_EQ(serials.value(r, "f_Dnxh").toInt(), 1);
        EXPECT_EQ(serials.value(r, "f_Spbm").toString(), "100009");
    }
    EXPECT_EQ(serials.value(0, "f_Xlh").toString(), "A1");
    EXPECT_EQ(serials.value(1, "f_Xlh").toString(), "A2");
}
