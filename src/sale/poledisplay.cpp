/*
 * Builds the two-line screens of the customer's pole display and sends them to the session's
 * display, if it has one. Each screen builder reads the document and whether the display is
 * Chinese. ShowPaidOnPole records the paid document's Djh on the display. ShowLastLineOnPole skips
 * a document so recorded, so the change stays shown while the session still carries that Djh.
 */
#include "sale/poledisplay.h"

#include "base/money.h"
#include "base/numbertext.h"
#include "sale/linesums.h"
#include "sale/salesession.h"

namespace qiantai {

namespace {

// `label`, a blank and the amount.
QString LabelledAmount(const QString& label, double amount)
{
    const QString value = MoneyText(amount);
    return label + QStringLiteral(" ") + value;
}

} // namespace

PoleScreen GreetingScreen(bool chinese)
{
    return chinese ? PoleScreen{QStringLiteral("欢迎光临"), QStringLiteral("谢谢惠顾")}
                   : PoleScreen{QStringLiteral("WELCOME"), QString()};
}

PoleScreen LastLineScreen(const SaleDocument& d, bool chinese)
{
    // The last line is item n-1; a document with no line falls back to the greeting.
    const int n = d.SaleLines().Count();
    if (n == 0)
        return GreetingScreen(chinese);
    const TSaleRecord& line = d.SaleLines()[n - 1];
    return {chinese ? line.ProductName : line.ProductCode, MoneyText(LineAmount(line))};
}

PoleScreen TotalScreen(const SaleDocument& d, bool chinese)
{
    return {chinese ? QStringLiteral("合计") : QStringLiteral("TOTAL"), MoneyText(d.AmountDue)};
}

PoleScreen PaidScreen(const SaleDocument& d, bool chinese)
{
    // Change is never negative: paid 50, due 43.2 gives 6.8, while paying less than is due gives
    // 0.
    const double change = RoundMoney(qMax(0.0, d.AmountPaid - d.AmountDue));
    return {LabelledAmount(chinese ? QStringLiteral("实收") : QStringLiteral("PAID"), d.AmountPaid),
            LabelledAmount(chinese ? QStringLiteral("找零") : QStringLiteral("CHANGE"), change)};
}

void ShowOnPole(PoleDisplay* display, const PoleScreen& screen)
{
    if (display)
        display->Show(screen);
}

void ShowLastLineOnPole(SaleSession& s)
{
    if (s.Display && s.SaleLines().Count() > 0 && s.Display->paidDocument != s.Djh)
        s.Display->Show(LastLineScreen(s, s.Display->Chinese()));
}

void ShowPaidOnPole(SaleSession& s)
{
    if (!s.Display)
        return;
    s.Display->paidDocument = s.Djh;
    s.Display->Show(PaidScreen(s, s.Display->Chinese()));
}

} // namespace qiantai
