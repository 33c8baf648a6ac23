// A store's master tables loaded from CSV and written back: the demo's own
// export round trip, all or nothing, bad rows named by line and column.
#include "hostfixture.h"

#include "store/passwords.h"
#include "store/tableio.h"

#include <QStringEncoder>

namespace qiantai::host::test {
namespace {

class TableIoTest : public HostTest {
protected:
    // An empty store of the same backend, schema only.
    StoreHost* emptyStore()
    {
        QString store, centre;
        if (GetParam() == Backend::Postgres) {
            store = PgServer::instance()->createDatabase();
            centre = PgServer::instance()->createDatabase();
        } else {
            store = dir_.filePath(QStringLiteral("empty.db"));
            centre = dir_.filePath(QStringLiteral("empty-centre.db"));
        }
        QString error;
        StoreHost* host = StoreHost::create(store, centre, clock_, &error, OpenMode::Migrate);
        EXPECT_NE(host, nullptr) << error.toStdString();
        return host;
    }
    QString exported(StoreHost& host, const QString& table)
    {
        const Result<QString> csv = ExportTable(host.context(), table);
        EXPECT_TRUE(csv.ok()) << table.toStdString() << ": " << csv.error().toStdString();
        return csv.ok() ? csv.value() : QString();
    }
    Result<int> load(const QString& table, const QString& csv)
    {
        ImportOptions options;
        options.hashCost = HashCost::Minimal;
        return ImportTable(host_->context(), table, csv.toUtf8(), options);
    }
};

TEST_P(TableIoTest, EveryTableComesBackFromTheDemosOwnExport)
{
    StoreHost* empty = emptyStore();
    ASSERT_NE(empty, nullptr);
    for (const QString& table : ImportableTables()) {
        SCOPED_TRACE(table.toStdString());
        const QString demo = exported(*host_, table);
        EXPECT_GT(demo.count(QStringLiteral("\r\n")), 1) << "the demo has rows";
        const Result<int> loaded = ImportTable(empty->context(), table, demo.toUtf8());
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        EXPECT_EQ(loaded.value(), demo.count(QStringLiteral("\r\n")) - 1);
        EXPECT_EQ(exported(*empty, table), demo);
        // Loading again updates the same rows.
        ASSERT_TRUE(load(table, demo).ok());
        EXPECT_EQ(exported(*host_, table), demo);
    }
    empty->release();
}

TEST_P(TableIoTest, ABadRowLeavesTheTableAsItWas)
{
    const QString before = exported(*host_, QStringLiteral("tbSpda"));
    const QString header = QStringLiteral("f_Spbm,f_Spmc,f_Xsdj,f_Xskz\n");
    const struct {
        const char* name;
        QString csv;
        const char* says;
    } cases[] = {
        {"an unknown column", QStringLiteral("f_Spbm,f_Spmc,f_Price\n300001,冰箱,1\n"), "第1行，列f_Price"},
        {"a negative price", header + QStringLiteral("300001,冰箱,1,0\n300002,洗衣机,-1,0\n"),
         "第3行，列f_Xsdj"},
        {"no number", header + QStringLiteral("300001,冰箱,1,0\n300002,洗衣机,abc,0\n"),
         "“abc”不是有效的数字"},
        {"not finite", header + QStringLiteral("300001,冰箱,1,0\n300002,洗衣机,inf,0\n"), "第3行，列f_Xsdj"},
        {"not an integer", header + QStringLiteral("300001,冰箱,1,0\n300002,洗衣机,1,x\n"),
         "第3行，列f_Xskz"},
        {"a code a code box refuses", header + QStringLiteral("300001,冰箱,1,0\n30A002,洗衣机,1,0\n"),
         "第3行，列f_Spbm"},
        {"too few cells", header + QStringLiteral("300001,冰箱,1,0\n300002,洗衣机\n"), "第3行"},
        {"a quote left open", header + QStringLiteral("300001,\"冰箱,1,0\n"), "第2行"},
    };
    for (const auto& c : cases) {
        const Result<int> loaded = load(QStringLiteral("tbSpda"), c.csv);
        ASSERT_FALSE(loaded.ok()) << c.name;
        EXPECT_TRUE(loaded.error().contains(QString::fromUtf8(c.says)))
            << c.name << ": " << loaded.error().toStdString();
        EXPECT_EQ(exported(*host_, QStringLiteral("tbSpda")), before) << c.name;
    }
    const Result<int> missing = load(QStringLiteral("tbGzkc"),
                                     QStringLiteral("f_Gzbm,f_Spbm,f_Kcsl\n0101,100001,5\n0101,999999,1\n"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("第3行，列f_Spbm：tbSpda中没有“999999”")))
        << missing.error().toStdString();
    EXPECT_FALSE(load(QStringLiteral("tbNoSuchTable"), header).ok());
}

TEST_P(TableIoTest, GbkFilesAndPasswordsAreLoadedAsStored)
{
    const QString csv = QStringLiteral("f_Spbm,f_Spmc,f_Xsdj\r\n300001,\"双门冰箱, 大\",2999.5\r\n");
    QStringEncoder gbk("GB18030");
    const QByteArray bytes = gbk.encode(csv);
    ASSERT_NE(bytes, csv.toUtf8());
    const Result<int> loaded = ImportTable(host_->context(), QStringLiteral("tbSpda"), bytes);
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    EXPECT_EQ(storeValue(QStringLiteral("SELECT f_Spmc FROM tbSpda WHERE f_Spbm = '300001'")).toString(),
              QStringLiteral("双门冰箱, 大"));
    EXPECT_DOUBLE_EQ(
        storeValue(QStringLiteral("SELECT f_Xsdj FROM tbSpda WHERE f_Spbm = '300001'")).toDouble(), 2999.5);

    ASSERT_TRUE(
        load(QStringLiteral("tbZyda"), QStringLiteral("f_Zybm,f_Zymc,password\n0099,新员工,7315\n")).ok());
    const QString hash =
        storeValue(QStringLiteral("SELECT f_Mmhx FROM tbZyda WHERE f_Zybm = '0099'")).toString();
    EXPECT_FALSE(hash.contains(QStringLiteral("7315")));
    EXPECT_TRUE(CheckPassword(hash, QStringLiteral("7315")));
    EXPECT_FALSE(exported(*host_, QStringLiteral("tbZyda")).contains(QStringLiteral(",7315")));
}

INSTANTIATE_TEST_SUITE_P(Backends, TableIoTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test
