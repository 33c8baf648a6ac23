/*
 * Tests the two-line customer pole display. LastLineScreen, TotalScreen and PaidScreen build the
 * top and bottom text from a session. The Show…OnPole calls send those screens to the session's
 * Display, and suppress a repaint that would cover a paid document's change. Each screen comes in
 * a Chinese and an ASCII form, chosen by a flag or by the display's Chinese().
 */
#include "sale/payments.h"
#include "sale/poledisplay.h"
#include "sale/salesession.h"

#include <gtest/gtest.h>

using namespace qiantai;

TEST(PoleDisplay, ScreensOfASale)
{
    SaleSession s;
    TSaleRecord line;
    line.ProductCode = QStringLiteral("100001");
    line.ProductName = QStringLiteral("液晶平板电视");
    line.NetAmount = 2563.25;
    line.TaxAmount = 435.75;
    s.AppendLine(line);
    s.AmountDue = 2999;
    // A cash payment of 3000 against 2999 due leaves 1.00 change.
    AddPaymentEntry(s, QStringLiteral("0001"), paykind::Cash, {}, {}, 0, {}, 3000, 0);
    const struct {
        const char* name;
        PoleScreen screen;
        QString top, bottom;
    } cases[] = {
        {"line, Chinese", LastLineScreen(s, true), QStringLiteral("液晶平板电视"), QStringLiteral("2999.00")},
        {"line, ASCII", LastLineScreen(s, false), QStringLiteral("100001"), QStringLiteral("2999.00")},
        {"total", TotalScreen(s, true), QStringLiteral("合计"), QStringLiteral("2999.00")},
        {"paid", PaidScreen(s, true), QStringLiteral("实收 3000.00"), QStringLiteral("找零 1.00")},
        {"paid, ASCII", PaidScreen(s, false), QStringLiteral("PAID 3000.00"), QStringLiteral("CHANGE 1.00")},
        {"no line yet", LastLineScreen(SaleDocument(), true), QStringLiteral("欢迎光临"),
         QStringLiteral("谢谢惠顾")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.screen.top, c.top);
        EXPECT_EQ(c.screen.bottom, c.bottom);
    }
}

// A display that keeps what it was sent.
class RecordingDisplay : public PoleDisplay {
public:
    bool Chinese() const override { return true; }
    void Show(const PoleScreen& screen) override
    {
        shown.append(screen.top + QLatin1Char('|') + screen.bottom);
    }
    QStringList shown;
};

// Once paid, a document's lines are not shown again over its change; the
// next document's are.
TEST(PoleDisplay, APaidDocumentsLinesDoNotCoverItsChange)
{
    SaleSession s;
    auto display = std::make_shared<RecordingDisplay>();
    s.Display = display;
    // Before any line, nothing is sent to the display.
    ShowLastLineOnPole(s); // no line yet
    s.Djh = QStringLiteral("0000000001");
    TSaleRecord line;
    line.ProductName = QStringLiteral("电视");
    line.NetAmount = 100;
    s.AppendLine(line);
    s.AmountDue = 100;
    // 100 paid in cash against 100 due gives 0.00 change on the paid screen.
    AddPaymentEntry(s, QStringLiteral("0001"), paykind::Cash, {}, {}, 0, {}, 100, 0);
    ShowLastLineOnPole(s);
    ShowPaidOnPole(s);
    // After payment this call sends nothing, so the change stays on the display.
    ShowLastLineOnPole(s); // the screen repaints the paid document
    const TSaleRecord again = line;
    // Resetting and giving a new document number starts a new document, whose line is shown again.
    ResetDocumentState(s);
    s.Djh = QStringLiteral("0000000002");
    s.AppendLine(again);
    ShowLastLineOnPole(s);
    EXPECT_EQ(display->shown,
              (QStringList{QStringLiteral("电视|100.00"), QStringLiteral("实收 100.00|找零 0.00"),
                           QStringLiteral("电视|100.00")}));
}
