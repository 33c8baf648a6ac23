/*
 * Turns what the cashier types into the grid into changes to the session's sale lines.
 * EnterProduct looks a code up through the host, copies the chosen product into a new line, and
 * keeps that line only if the product rules, the stock check and the limited-offer check allow it;
 * the Leave methods parse a typed quantity, price or amount and recompute the line. Each step
 * works through a SaleDocument::LineEdit on the session and a HostService over the session's host
 * object, and reports problems through the EntryPrompts it was given. Rows are 1-based grid rows
 * that LineOf maps onto the 0-based line list.
 */
#include "screens/sales/itementry.h"

#include "base/money.h"
#include "base/numbertext.h"
#include "base/stockcontrol.h"
#include "sale/linearithmetic.h"
#include "sale/linesums.h"
#include "sale/sqlquote.h"
#include "screens/checkout/offlinerules.h"
#include "screens/sales/limitedoffer.h"

#include <cmath>

namespace qiantai {

namespace {

// Compared with the session's Xsfs: this value selects the delivery stock check and refuses
// certain products in CheckProductRules.
constexpr int UnifiedDistribution = 3;

QString ErrorCaption()
{
    return QStringLiteral("错误提示");
}

// Reads a column of row r by name; the QVariant conversions give an empty string or 0 for a
// missing or non-numeric value.
QString Text(const DataPacket& p, int r, const char* column)
{
    return p.value(r, QLatin1String(column)).toString();
}

double Number(const DataPacket& p, int r, const char* column)
{
    return p.value(r, QLatin1String(column)).toDouble();
}

int Integer(const DataPacket& p, int r, const char* column)
{
    return p.value(r, QLatin1String(column)).toInt();
}

// Sets the line to the offer's price and value and flags it with 1; LeaveOffer undoes all three.
void TakeOffer(TSaleRecord& line, const OfferAnswer& offer)
{
    line.UnitPrice = offer.offerPrice;
    line.OfferValue = offer.offerValue;
    line.LimitedOffer = 1;
}

} // namespace

// The unit price starts at the list price, and serials are cleared so that a reused record carries
// none over.
void CopyProductFields(const DataPacket& p, int r, TSaleRecord& line)
{
    line.ProductCode = Text(p, r, "f_Spbm");
    line.ItemNo = Text(p, r, "f_sphh");
    line.ProductName = Text(p, r, "f_spmc");
    line.BarCode = Text(p, r, "f_sptm");
    line.Origin = Text(p, r, "f_spcd");
    line.SpecModel = Text(p, r, "f_ggxh");
    line.Unit = Text(p, r, "f_jldw");
    line.PackingRate = Number(p, r, "f_dwbl");
    line.LastPurchasePrice = Number(p, r, "f_zhjj");
    line.LowestPrice = Number(p, r, "f_zdsj");
    line.ListPrice = Number(p, r, "f_xsdj");
    line.UnitPrice = line.ListPrice;
    line.WholeQtyOnly = Integer(p, r, "f_xskz");
    line.TaxRate = Number(p, r, "f_xxsl");
    line.SoldThenPurchased = Integer(p, r, "f_yxjj");
    line.RebateProduct = Integer(p, r, "f_flsp");
    line.SerialTracked = Integer(p, r, "f_xlhgl");
    line.Serials.clear();
}

// Matches rows whose f_Spbm is a prefix of the product code: f_Spbm '0101' matches code '010123'.
// Both values go through SqlQuote.
QString DepartmentProductSql(const QString& productCode, const QString& counterGroup)
{
    return QStringLiteral("Select * From tbBmspdz Where ") + SqlQuote(productCode) +
           QStringLiteral(" like f_Spbm + '%' And f_Bmbm = ") + SqlQuote(counterGroup) + QStringLiteral(" ");
}

// The inner query takes the status code for the product, and the outer query reads that status's
// row.
QString TradeStatusSql(const QString& productCode)
{
    return QStringLiteral(" Select * From tbSpjyztda  Where f_Jyztbm = ( Select f_Jyztbm From tbLsdkz "
                          "Where f_Spbm = ") +
           SqlQuote(productCode) + QStringLiteral(" ) ");
}

TItemEntry::TItemEntry(SaleSession& session, EntryPrompts& prompts) : session_(session), prompts_(prompts) {}

// Row 1 maps to lines[0]; any row outside 1..Count(), such as the empty entry row Count()+1, gives
// null.
TSaleRecord* TItemEntry::LineOf(SaleDocument::LineEdit& edit, int row)
{
    TSaleRecords& lines = edit.Lines();
    return row >= 1 && row <= lines.Count() ? &lines[row - 1] : nullptr;
}

// On a parse failure the parser's error is shown and false is returned, leaving value to the
// parser.
bool TItemEntry::ReadNumber(const QString& text, double& value)
{
    QString error;
    if (ReadTypedNumber(text, value, error))
        return true;
    prompts_.ShowMessage(error, ErrorCaption(), InfoKind::Statement);
    return false;
}

// Returns Unchanged for a row that already has a line, for any host failure, for no match, and for
// a cancelled or out-of-range pick; Refused once a line was added and then rejected.
EntryOutcome TItemEntry::EnterProduct(int row, const QString& code)
{
    // The code of a line cannot be edited, so a lookup could only bring the
    // same product back at quantity 1, its discount lost.
    SaleDocument::LineEdit edit(session_);
    if (LineOf(edit, row) != nullptr)
        return EntryOutcome::Unchanged;
    HostService host(session_.HostObject.get());
    QVariant value;
    // The value prepared here is passed on to LookupProduct.
    if (!host.PrepareProductLookup(value)) {
        prompts_.ShowMessage(host.lastError(), ErrorCaption(), InfoKind::Statement);
        return EntryOutcome::Unchanged;
    }
    DataPacket products;
    if (!host.LookupProduct(code, products, value)) {
        prompts_.ShowMessage(host.lastError(), ErrorCaption(), InfoKind::Statement);
        return EntryOutcome::Unchanged;
    }
    // An empty result is silent: no message is shown.
    if (products.rowCount() == 0)
        return EntryOutcome::Unchanged;
    int chosen = 0;
    if (products.rowCount() > 1 &&
        (!prompts_.PickProduct(products, chosen) || chosen < 0 || chosen >= products.rowCount()))
        return EntryOutcome::Unchanged;

    TSaleRecords& lines = edit.Lines();
    // The new line's 1-based number: with 3 lines it is 4, stored at index 3, which is what refuse
    // deletes.
    const int lineNo = lines.Count() + 1;
    TSaleRecord& line = lines.Add();
    CopyProductFields(products, chosen, line);

    const auto refuse = [&] {
        lines.Delete(lineNo - 1);
        return EntryOutcome::Refused;
    };
    QString message;
    if (!CheckProductRules(host, line, message)) {
        prompts_.ShowMessage(message, ErrorCaption(), InfoKind::Statement);
        return refuse();
    }
    // Stock is checked for quantity 1 before the quantity is set on the line.
    if (!StockCheck(host, edit, lineNo, 1))
        return refuse();
    line.Quantity = 1;
    OfferAnswer offer;
    // When the offer is refused, a message is shown only if IsOfflineOfferRefusal recognises the
    // host's error; otherwise the refusal is silent.
    if (CheckLimitedOffer(host, session_, lineNo, 1, offermode::Entry, offer))
        TakeOffer(line, offer);
    else if (IsOfflineOfferRefusal(host.lastError()))
        prompts_.ShowMessage(host.lastError(), QString(), InfoKind::Notice); // sold at its list price
    // The amounts are computed from whichever unit price is now on the line: the list price or the
    // offer price.
    ComputeLineAmounts(line, 1, line.UnitPrice, session_.Rounding);
    return EntryOutcome::Entered;
}

// Refuses with a message for the first rule that fails; the department check is skipped when Dwlx
// is "02", and rows is reused for the status query.
bool TItemEntry::CheckProductRules(HostService& host, const TSaleRecord& line, QString& message)
{
    DataPacket rows;
    if (session_.Dwlx != QLatin1String("02")) {
        if (!host.OpenQuery(DepartmentProductSql(line.ProductCode, session_.Gzbm), rows)) {
            message = QStringLiteral("取部门商品对照时出错!");
            return false;
        }
        if (rows.rowCount() == 0) {
            message = QStringLiteral("部门商品对照不存在!");
            return false;
        }
    }
    if (!host.OpenQuery(TradeStatusSql(line.ProductCode), rows)) {
        message = QStringLiteral("判断商品经营状态信息时出错!");
        return false;
    }
    if (rows.rowCount() == 0) {
        message = QStringLiteral("商品") + line.ProductCode + QStringLiteral("不在目录，不允许销售");
        return false;
    }
    // Only the first status row is read; f_Yxxs equal to 0 refuses the product.
    if (rows.value(0, QStringLiteral("f_Yxxs")).toInt() == 0) {
        message = QStringLiteral("商品") + line.ProductCode + QStringLiteral("不允许销售");
        return false;
    }
    // Under UnifiedDistribution, a list price within MoneyEpsilon of zero, or SoldThenPurchased
    // equal to 1, refuses the product.
    if (session_.Xsfs == UnifiedDistribution &&
        (std::fabs(line.ListPrice) < MoneyEpsilon || line.SoldThenPurchased == 1)) {
        message = QStringLiteral("在统一配送时，以销记进商品或金额控制商品不能销售！");
        return false;
    }
    return true;
}

// Opens its own host service and line edit for callers that hold neither.
bool TItemEntry::StockCheck(int row, double quantity)
{
    HostService host(session_.HostObject.get());
    SaleDocument::LineEdit edit(session_);
    return StockCheck(host, edit, row, quantity);
}

// Returns true at once when StockCheckOff says stock is not controlled; a row without a line
// fails. The quantity of the other lines is passed along with this line's quantity, and a host
// refusal can still pass through a shortfall offer, which marks the line.
bool TItemEntry::StockCheck(HostService& host, SaleDocument::LineEdit& edit, int row, double quantity)
{
    if (StockCheckOff(session_.Kckz)) // the loader gives an absent kckz as "1"
        return true;
    TSaleRecord* line = LineOf(edit, row);
    if (line == nullptr)
        return false;
    const double other = OtherLinesQuantity(session_.SaleLines(), row);
    const SaleSession& s = session_;
    const bool accepted =
        s.Xsfs == UnifiedDistribution
            ? host.CheckDeliveryStock(line->ProductCode, s.Dybm, s.Pszxbm, s.Ckbm, s.Dqny, quantity, other)
            : host.CheckStock(line->ProductCode, s.Gzbm, quantity, other, s.Qyny, s.Dqny);
    if (accepted)
        return true;
    // The offer request below replaces the host's last error.
    const QVariant refusal = host.lastError();
    OfferAnswer offer;
    if (CheckLimitedOffer(host, session_, row, quantity, offermode::Shortfall, offer)) {
        line->ShortfallAccepted = 1;
        return true;
    }
    prompts_.ShowMessage(refusal, QString(), InfoKind::Notice);
    return false;
}

// Returns KeepText when the text does not parse, Restore when the stock check refuses, and Leave
// otherwise; a rounded value within MoneyEpsilon of the current quantity changes nothing.
LeaveOutcome TItemEntry::LeaveQuantity(int row, const QString& text)
{
    SaleDocument::LineEdit edit(session_);
    TSaleRecord* line = LineOf(edit, row);
    if (line == nullptr)
        return LeaveOutcome::Leave;
    double q = 0;
    if (!ReadNumber(text, q))
        return LeaveOutcome::KeepText;
    q = RoundMoney(q);
    if (std::fabs(line->Quantity - q) <= MoneyEpsilon)
        return LeaveOutcome::Leave;
    HostService host(session_.HostObject.get());
    if (!StockCheck(host, edit, row, q))
        return LeaveOutcome::Restore;
    OfferAnswer offer;
    // The offer is rechecked for the new quantity; if it is refused and the line held an offer,
    // LeaveOffer puts the line back at its list price.
    if (CheckLimitedOffer(host, session_, row, q, offermode::QuantityChange, offer))
        TakeOffer(*line, offer);
    else if (line->LimitedOffer == 1)
        LeaveOffer(host, row, *line);
    line->Quantity = q;
    // Amounts are recomputed, and the manual discount dropped, only when the list price is above
    // MoneyEpsilon.
    if (line->ListPrice > MoneyEpsilon) {
        line->ManualDiscount = 0;
        ComputeLineAmounts(*line, q, line->UnitPrice, session_.Rounding);
    }
    return LeaveOutcome::Leave;
}

// Puts the line back at its list price and releases the row's reservation, then shows the refusal
// that was read before the release.
void TItemEntry::LeaveOffer(HostService& host, int row, TSaleRecord& line)
{
    // The host's refusal says how much of the offer is left.
    const QVariant refusal = host.lastError();
    line.UnitPrice = line.ListPrice;
    line.OfferValue = 0;
    line.LimitedOffer = 0;
    ReleaseOfferReservation(host, session_, row);
    prompts_.ShowMessage(refusal, QString(), InfoKind::Statement);
}

// A new price is checked neither for stock nor for offers; like the quantity, it is rounded and
// compared within MoneyEpsilon before being stored.
LeaveOutcome TItemEntry::LeavePrice(int row, const QString& text)
{
    SaleDocument::LineEdit edit(session_);
    TSaleRecord* line = LineOf(edit, row);
    if (line == nullptr)
        return LeaveOutcome::Leave;
    double p = 0;
    if (!ReadNumber(text, p))
        return LeaveOutcome::KeepText;
    p = RoundMoney(p);
    if (std::fabs(line->UnitPrice - p) <= MoneyEpsilon)
        return LeaveOutcome::Leave;
    line->UnitPrice = p;
    if (line->ListPrice > MoneyEpsilon) {
        line->ManualDiscount = 0;
        ComputeLineAmounts(*line, line->Quantity, p, session_.Rounding);
    }
    return LeaveOutcome::Leave;
}

// The amount is compared with the line's current amount first, so the quantity text is parsed only
// when the amount has changed; ApplyTypedAmount then works the line out from both values.
LeaveOutcome TItemEntry::LeaveAmount(int row, const QString& quantityText, const QString& amountText)
{
    SaleDocument::LineEdit edit(session_);
    TSaleRecord* line = LineOf(edit, row);
    if (line == nullptr)
        return LeaveOutcome::Leave;
    double amount = 0;
    if (!ReadNumber(amountText, amount))
        return LeaveOutcome::KeepText;
    if (std::fabs(amount - LineAmount(*line)) <= MoneyEpsilon)
        return LeaveOutcome::Leave;
    double q = 0;
    if (!ReadNumber(quantityText, q))
        return LeaveOutcome::KeepText;
    ApplyTypedAmount(*line, q, amount, session_.Rounding);
    return LeaveOutcome::Leave;
}

} // namespace qiantai
