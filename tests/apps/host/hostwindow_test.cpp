// Closing the host's window while sales wait to be sent to the store asks
// first and says how many wait.
#include "offlinefixture.h"

#include "app/hostwindow.h"

#include "sale/offlinestate.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace qiantai::host::test {
namespace {

class HostWindowCloseTest : public OfflineTest {
protected:
    // Closes `window`; a question that comes up is answered with `answer`
    // and its text kept in `asked`. Whether the window closed.
    static bool close(HostWindow& window, QMessageBox::StandardButton answer, QString* asked)
    {
        asked->clear();
        QTimer answering;
        answering.setInterval(20);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            *asked = box->text();
            box->button(answer)->click();
        });
        answering.start();
        return window.close();
    }
};

TEST_P(HostWindowCloseTest, ClosingWithUnsentSalesAsksAndSaysHowManyWait)
{
    HostWindow window(host_);
    window.show();
    QString asked;
    // Nothing waits: the window closes without a question.
    EXPECT_TRUE(close(window, QMessageBox::No, &asked));
    EXPECT_EQ(asked, QString());

    stopServer();
    for (int i = 0; i < 2; ++i) {
        QVariantList sale = cashSale(allocate());
        ASSERT_TRUE(save(sale)) << sale.last().toString().toStdString();
    }
    ASSERT_EQ(offlineState().unsent, 2);
    window.show();
    EXPECT_FALSE(close(window, QMessageBox::No, &asked));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(asked, CloseHostQuestion(2));
    EXPECT_TRUE(asked.startsWith(UnsentSalesNotice(2))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("还有2笔离线销售尚未上传"))) << asked.toStdString();

    EXPECT_TRUE(close(window, QMessageBox::Yes, &asked));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(asked, CloseHostQuestion(2));
}

TEST(HostCloseQuestion, OnlyUnsentSalesAreAskedAbout)
{
    EXPECT_EQ(CloseHostQuestion(0), QString());
    EXPECT_EQ(UnsentSalesNotice(0), QString());
    EXPECT_EQ(UnsentSalesNotice(1),
              QStringLiteral(
                  "还有1笔离线销售尚未上传到门店数据库（收银程序运行且能连接门店数据库时会自动上传）。"));
    EXPECT_EQ(CloseHostQuestion(7), UnsentSalesNotice(7) + QStringLiteral("确定要关闭门店管理系统吗？"));
}

INSTANTIATE_TEST_SUITE_P(Backends, HostWindowCloseTest, ::testing::Values(Backend::Postgres), BackendName);

} // namespace
} // namespace qiantai::host::test
