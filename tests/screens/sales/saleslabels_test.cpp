/*
 * Checks the sales screen's text and geometry helpers against hand-built input. RefreshLabelTexts
 * turns a SaleSession into the strings of the screen's labels. ClockText, MemberLineText and
 * SalesMethodName each format one value. ComputeSalesLayout places the title, number, body and
 * footer panels and their offset shadows for a given screen size. Each test compares exact strings
 * or rectangles, so any change to padding, rounding or spacing shows up here.
 */
#include "sale/salesession.h"
#include "sale/salesmethod.h"
#include "screens/sales/saleslabels.h"
#include "screens/sales/saleslayout.h"

#include <gtest/gtest.h>

using namespace qiantai;

TEST(SalesLabels, TitlesArePaddedInGbkBytes)
{
    SaleSession s;
    s.Bmmc = QStringLiteral("电器一店");
    s.Syymc = QStringLiteral("张三");
    s.Yyymc = QStringLiteral("李四");
    s.Gzmc = QStringLiteral("彩电柜");
    s.Xsfs = 2;
    s.Djh = QStringLiteral("0101200406150001");
    // Xsfs 2 selects the sales-method name that closes title2.
    const SalesLabelTexts t = RefreshLabelTexts(s);
    EXPECT_EQ(t.bmbm, QStringLiteral("电器一店"));
    // Two Chinese characters are four bytes: ten blanks follow.
    EXPECT_EQ(t.title1, QStringLiteral("收银员：张三") + QString(10, ' ') + QStringLiteral("营业员：李四"));
    // The prefix here is one character shorter and the name one longer, so the left part is again
    // twelve GBK bytes and again gets ten blanks. The padding therefore fills the whole left
    // label, prefix and name together, to twenty-two bytes.
    EXPECT_EQ(t.title2,
              QStringLiteral("柜组：彩电柜") + QString(10, ' ') + QStringLiteral("销售方式：带货安装"));
    EXPECT_EQ(t.nr, QStringLiteral("销售"));
    EXPECT_EQ(t.djh, QStringLiteral("单据号:0101200406150001"));

    // A name already as wide as the field is not cut.
    s.Syymc = QStringLiteral("欧阳一二三四五六");
    // Here the left label is the four-character prefix (eight bytes) plus eight characters
    // (sixteen bytes), twenty-four bytes in all. That is past the twenty-two of the padded width,
    // so no blank goes in and nothing is trimmed.
    EXPECT_EQ(RefreshLabelTexts(s).title1, QStringLiteral("收银员：欧阳一二三四五六营业员：李四"));
}

TEST(SalesLabels, TotalsSumTheLines)
{
    SaleSession s;
    // An empty session shows the count right-aligned in four places and the amount with two
    // decimals.
    EXPECT_EQ(RefreshLabelTexts(s).js, QStringLiteral("   0"));
    EXPECT_EQ(RefreshLabelTexts(s).je, QStringLiteral("0.00"));
    TSaleRecord a;
    a.Quantity = 2;
    a.NetAmount = 170.94;
    a.TaxAmount = 29.06;
    s.AppendLine(a);
    TSaleRecord b;
    b.Quantity = 1;
    b.NetAmount = 85.465;
    b.TaxAmount = 0;
    s.AppendLine(b);
    const SalesLabelTexts t = RefreshLabelTexts(s);
    EXPECT_DOUBLE_EQ(s.DocTotalQty(), 3);
    EXPECT_NEAR(s.DocTotalAmount(), 285.465, 1e-9);
    EXPECT_EQ(t.js, QStringLiteral("   3"));
    // The amount is net plus tax over both lines, 200 + 85.465. It is rounded to two decimals only
    // for the label.
    EXPECT_EQ(t.je, QStringLiteral("285.47"));
    // LineEdit gives write access to the lines. The count becomes 2 + 12345 = 12347, five digits,
    // so the four-place width pads short counts but never cuts a longer one.
    SaleDocument::LineEdit(s).Lines()[1].Quantity = 12345;
    EXPECT_EQ(RefreshLabelTexts(s).js, QStringLiteral("12347"));
}

TEST(SalesLabels, ClockAndMemberLine)
{
    EXPECT_EQ(ClockText(QDateTime(QDate(2000, 1, 2), QTime(12, 24, 13))),
              QStringLiteral("2000年01月02日 12:24:13"));
    TCardInfo card;
    // With no card number the text passed in comes back unchanged. With one, the points lose their
    // fraction: 1200.99 shows as 1200.
    EXPECT_EQ(MemberLineText(card, QStringLiteral("keep")), QStringLiteral("keep"));
    card.CardNo = QStringLiteral("8800000001");
    card.Points = 1200.99;
    EXPECT_EQ(MemberLineText(card, QStringLiteral("keep")), QStringLiteral("卡号:8800000001 积分:1200"));
    // Methods 0 to 3 have names and 4 has none, so callers can test the result for emptiness.
    for (int m = 0; m < 4; ++m)
        EXPECT_FALSE(SalesMethodName(m).isEmpty());
    EXPECT_TRUE(SalesMethodName(4).isEmpty());
}

TEST(SalesLayout, PanelsStackWithTheirShadows)
{
    // On a 1024×768 screen the panels sit 6 pixels from the edges and each shadow is offset by 3.
    // The title's 1009 is the body and footer width of 1024 − 12 = 1012, less the 3 the shadow
    // takes.
    const SalesLayoutGeometry g = ComputeSalesLayout(QSize(1024, 768));
    EXPECT_EQ(g.title, QRect(6, 6, 1009, SalesTitleHeight));
    EXPECT_EQ(g.titleShadow, QRect(9, 9, 1009, SalesTitleHeight));
    EXPECT_EQ(g.number.top(), 9 + SalesTitleHeight + 3);
    EXPECT_EQ(g.numberShadow.topLeft(), g.number.topLeft() + QPoint(3, 3));
    EXPECT_EQ(g.footer, QRect(6, 768 - 6 - SalesFooterHeight, 1012, SalesFooterHeight));
    EXPECT_EQ(g.body.left(), 6);
    EXPECT_EQ(g.body.width(), 1012);
    EXPECT_EQ(g.body.top(), g.numberShadow.top() + SalesNumberHeight + 3);
    EXPECT_EQ(g.body.top() + g.body.height(), g.footer.top() - 3);
    // The grid panel is inset one pixel inside the body. The grid overhangs it by two pixels on
    // the left and top, so its own border stays hidden.
    EXPECT_EQ(g.gridPanel, QRect(1, 1, 1010, g.body.height() - 2));
    EXPECT_EQ(g.grid, QRect(-2, -2, 1015, g.body.height() + 3));
    // A screen too small for the body gives it no height rather than a negative one.
    EXPECT_EQ(ComputeSalesLayout(QSize(100, 100)).body.height(), 0);
}
