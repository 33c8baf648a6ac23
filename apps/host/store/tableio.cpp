/*
 * Imports and exports a fixed set of master tables as CSV. ImportTable finds the table's layout,
 * reads its declared columns and parses the CSV. It then builds a Plan from the header row (column
 * names, types, upsert SQL, references) and turns each later record into typed, reference-checked
 * values. Those values are stored in batches inside one transaction under TransactionGuard, and
 * any failing row returns before the commit. ExportTable selects every row ordered by key and
 * writes the cells in the text forms Value reads back.
 */
#include "tableio.h"

#include "csv.h"

#include "base/numbertext.h"

#include <QSet>

#include <cmath>

namespace qiantai::host {
namespace {

// A column whose value must already exist as `key` in `table`; RowValues checks this with one
// SELECT per row.
struct Reference {
    const char* column;
    const char* table;
    const char* key;
};

// `keys` become the ON CONFLICT target and the export's ORDER BY, and every key must appear in an
// import header.
struct TableLayout {
    const char* name;
    QStringList keys;
    QList<Reference> references;
};

const QList<TableLayout>& Layouts()
{
    // The only tables LayoutOf accepts; their names and keys are pasted into SQL text unquoted, so
    // statements are built only from these entries.
    static const QList<TableLayout> layouts = {
        {"tbBmda", {QStringLiteral("f_Bmbm")}, {}},
        {"tbSpjyztda", {QStringLiteral("f_Jyztbm")}, {}},
        {"tbSpda", {QStringLiteral("f_Spbm")}, {}},
        {"tbLsdkz",
         {QStringLiteral("f_Spbm")},
         {{"f_Spbm", "tbSpda", "f_Spbm"}, {"f_Jyztbm", "tbSpjyztda", "f_Jyztbm"}}},
        {"tbBmspdz", {QStringLiteral("f_Bmbm"), QStringLiteral("f_Spbm")}, {{"f_Bmbm", "tbBmda", "f_Bmbm"}}},
        {"tbGzkc",
         {QStringLiteral("f_Gzbm"), QStringLiteral("f_Spbm")},
         {{"f_Gzbm", "tbBmda", "f_Bmbm"}, {"f_Spbm", "tbSpda", "f_Spbm"}}},
        {"tbZyda", {QStringLiteral("f_Zybm")}, {}},
        {"tbZyqx", {QStringLiteral("f_Zybm"), QStringLiteral("f_Qxbm")}, {{"f_Zybm", "tbZyda", "f_Zybm"}}},
        {"tbMdkhda", {QStringLiteral("f_Khbm")}, {}},
        {"tbSysmsg", {QStringLiteral("f_Csmc")}, {}},
        {"tbXsxl", {QStringLiteral("f_Xlbh")}, {{"f_Spbm", "tbSpda", "f_Spbm"}}},
    };
    return layouts;
}

// Codes a cashier types into a code box: digits only.
bool IsCodeColumn(const QString& column)
{
    static const QSet<QString> codes{QStringLiteral("f_spbm"), QStringLiteral("f_gzbm"),
                                     QStringLiteral("f_bmbm"), QStringLiteral("f_zybm"),
                                     QStringLiteral("f_khbm")};
    // Lower-cased so that the check matches whatever case the header or the database uses for the
    // column name.
    return codes.contains(column.toLower());
}

const TableLayout* FindLayout(const QString& table)
{
    // Case-insensitive, so "TBSPDA" finds tbSpda; the returned pointer points into the static list
    // and stays valid.
    for (const TableLayout& s : Layouts())
        if (table.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

Result<const TableLayout*> LayoutOf(const QString& table)
{
    if (const TableLayout* s = FindLayout(table))
        return s;
    return Failure{QStringLiteral("不能导入导出表%1；可用的表：%2")
                       .arg(table, ImportableTables().join(QStringLiteral(", ")))};
}

// The table's columns and their types, as the database declares them.
Result<DataPacket> Columns(Database& db, const QString& table)
{
    DataPacket p;
    QString error;
    // On PostgreSQL a result with no rows still carries typed columns, so a query that never
    // matches yields the header with its types.
    if (db.backend() == SqlBackend::Postgres) {
        if (!db.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table), {}, &p, &error))
            return Failure{error};
        return p;
    }
    // SQLite types a result by its values, and an empty one has none.
    DataPacket info;
    // Type mapping by substring: "BIGINT" becomes Integer, "DOUBLE PRECISION" becomes Float, and
    // anything else, REAL or NUMERIC included, becomes Text.
    if (!db.query(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table), {}, &info,
                  &error))
        return Failure{error};
    for (int r = 0; r < info.rowCount(); ++r) {
        const QString type = info.value(r, 1).toString().toUpper();
        p.addColumn(info.value(r, 0).toString(), type.contains(QLatin1String("INT"))      ? FieldType::Integer
                                                 : type.contains(QLatin1String("DOUBLE")) ? FieldType::Float
                                                                                          : FieldType::Text);
    }
    return p;
}

QString Cell(const QVariant& v)
{
    if (v.isNull())
        return {};
    // Shortest round-trip form, so 0.1 is written as "0.1" and reads back as the same double on
    // import.
    if (v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    // A fixed format, so the text does not depend on the locale.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

// The value of `text` for a column of `type`, or why there is none.
Result<QVariant> Value(const QString& column, FieldType type, const QString& text)
{
    if (type == FieldType::Integer) {
        int n = 0;
        QString error;
        if (!TextToInteger(text, n, error))
            return Failure{error};
        return QVariant(n);
    }
    if (type == FieldType::Float) {
        double d = 0;
        QString error;
        if (!TextToFloat(text, d, error))
            return Failure{error};
        // Infinities, NaN and negatives are refused; "-1.5" parses but fails here.
        if (!std::isfinite(d) || d < 0)
            return Failure{QStringLiteral("“%1”不能为负数").arg(text)};
        return QVariant(d);
    }
    // Code columns are trimmed and must be all digits: " 012 " is stored as the text "012" and
    // keeps its leading zero. An empty code passes.
    if (IsCodeColumn(column)) {
        const QString code = text.trimmed();
        for (const QChar c : code)
            if (!IsDigitChar(c))
                return Failure{QStringLiteral("编码“%1”只能由数字组成").arg(text)};
        return QVariant(code);
    }
    return QVariant(text);
}

// Rows stored by one statement where no row refers to another table.
constexpr int BatchRows = 200;

// Built once from the header by MakePlan and shared by every row. The indices in `password` and
// `references` are header positions, which are also positions in `columns` and in each row's
// values.
struct Plan {
    QStringList header;                      // the columns as the header names them
    QStringList columns;                     // the table's names of the header's columns
    QList<FieldType> types;                  // per header column
    int password = -1;                       // the header's employee password column
    QString head, rowMarks, conflict;        // the upsert: head, rows of marks, conflict clause
    QList<QPair<int, Reference>> references; // header column, what it refers to
};

// The upsert of `rows` rows.
QString UpsertSql(const Plan& plan, int rows)
{
    // With two columns and rows = 3 this gives head + "(?, ?), (?, ?), (?, ?)" + conflict.
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all.append(plan.rowMarks);
    return plan.head + all.join(QStringLiteral(", ")) + plan.conflict;
}

struct Batch {
    QList<int> lines;
    QList<QVariantList> rows;
};

// Stores the batch in one statement; when that fails, row by row to name
// the failing line (a savepoint undoes the failed statement).
Result<> Store(Database& db, const Plan& plan, Batch* batch)
{
    QString error;
    // A single row skips the savepoint and goes straight to the row-by-row path.
    if (batch->rows.size() > 1) {
        QVariantList values;
        for (const QVariantList& row : batch->rows)
            values += row;
        // The savepoint lets a failed multi-row statement be undone without losing the enclosing
        // transaction; on PostgreSQL an error would otherwise abort the whole transaction.
        if (!db.exec(QStringLiteral("SAVEPOINT import_batch"), {}, &error))
            return Failure{error};
        if (db.exec(UpsertSql(plan, int(batch->rows.size())), values, &error)) {
            batch->lines.clear();
            batch->rows.clear();
            return db.exec(QStringLiteral("RELEASE SAVEPOINT import_batch"), {}, &error)
                       ? Result<>()
                       : Result<>(Failure{error});
        }
        // After the rollback the same rows are retried one at a time, so the first failing one
        // reports its CSV line.
        if (!db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT import_batch"), {}, &error))
            return Failure{error};
    }
    const QString one = UpsertSql(plan, 1);
    for (int i = 0; i < batch->rows.size(); ++i)
        if (!db.exec(one, batch->rows[i], &error))
            return Failure{QStringLiteral("第%1行：").arg(batch->lines[i]) + error};
    // Emptied so that ImportTable can keep filling the same batch.
    batch->lines.clear();
    batch->rows.clear();
    return {};
}

Result<Plan> MakePlan(const TableLayout& layout, const DataPacket& table, const QStringList& header)
{
    Plan plan;
    for (int i = 0; i < header.size(); ++i) {
        const QString name = header[i].trimmed();
        plan.header.append(name);
        // For employees, a `password` header maps to the hash column f_Mmhx; RowValues hashes the
        // raw value.
        if (QLatin1String(layout.name) == QLatin1String("tbZyda") &&
            name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0) {
            plan.password = i;
            plan.columns.append(QStringLiteral("f_Mmhx"));
            plan.types.append(FieldType::Text);
            continue;
        }
        // The header name is resolved through the declared columns, and the plan keeps the table's
        // own spelling of it.
        const int c = table.columnIndex(name);
        if (c < 0)
            return Failure{
                QStringLiteral("第1行，列%1：表%2没有这一列").arg(name, QLatin1String(layout.name))};
        plan.columns.append(table.columns()[c].name);
        plan.types.append(table.columns()[c].type);
    }
    // Duplicates are compared on the table's names, so a header with both password and f_Mmhx
    // gives f_Mmhx twice and is refused.
    if (QSet<QString>(plan.columns.cbegin(), plan.columns.cend()).size() != plan.columns.size())
        return Failure{QStringLiteral("第1行：列名重复（password与f_Mmhx只能给一个）")};
    for (const QString& key : layout.keys)
        if (!plan.columns.contains(key, Qt::CaseInsensitive))
            return Failure{QStringLiteral("第1行：缺少主键列%1").arg(key)};
    QStringList marks, updates;
    for (const QString& c : plan.columns) {
        marks.append(QStringLiteral("?"));
        // Non-key columns are overwritten from the incoming row; when a header has only key
        // columns, an existing row is left untouched (DO NOTHING).
        if (!layout.keys.contains(c, Qt::CaseInsensitive))
            updates.append(c + QStringLiteral(" = excluded.") + c);
    }
    plan.head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                    .arg(QLatin1String(layout.name), plan.columns.join(QStringLiteral(", ")));
    plan.rowMarks = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // For tbBmspdz with f_Bmbm, f_Spbm and one more column C this gives " ON CONFLICT (f_Bmbm,
    // f_Spbm) DO UPDATE SET C = excluded.C".
    plan.conflict = QStringLiteral(" ON CONFLICT (%1) DO ").arg(layout.keys.join(QStringLiteral(", "))) +
                    (updates.isEmpty() ? QStringLiteral("NOTHING")
                                       : QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", ")));
    // References are kept only for columns present in the header; a reference column the header
    // leaves out is never checked.
    for (const Reference& r : layout.references)
        for (int i = 0; i < plan.columns.size(); ++i)
            if (plan.columns[i].compare(QLatin1String(r.column), Qt::CaseInsensitive) == 0)
                plan.references.append({i, r});
    return plan;
}

// The values of one record, or its line, column and reason.
Result<QVariantList> RowValues(Database& db, const Plan& plan, const CsvRecord& record,
                               const ImportOptions& options)
{
    const auto at = [&](int column, const QString& reason) {
        return Failure{QStringLiteral("第%1行，列%2：").arg(record.line).arg(plan.header[column]) + reason};
    };
    // A record with a different field count is refused outright rather than padded or cut.
    if (record.fields.size() != plan.columns.size())
        return Failure{QStringLiteral("第%1行：有%2列，表头有%3列")
                           .arg(record.line)
                           .arg(record.fields.size())
                           .arg(plan.columns.size())};
    QVariantList values;
    for (int i = 0; i < plan.columns.size(); ++i) {
        if (i == plan.password) {
            // An empty result from HashPassword is treated as a failure of this cell.
            const QString hash = HashPassword(record.fields[i], options.hashCost);
            if (hash.isEmpty())
                return at(i, QStringLiteral("密码不能加密"));
            values.append(hash);
            continue;
        }
        const Result<QVariant> v = Value(plan.columns[i], plan.types[i], record.fields[i]);
        if (!v)
            return at(i, v.error());
        values.append(v.value());
    }
    // Runs after every value has been converted, so the lookup uses the typed value, such as the
    // trimmed code.
    for (const auto& [column, r] : plan.references) {
        QVariant found;
        bool exists = false;
        QString error;
        if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                           .arg(QLatin1String(r.table), QLatin1String(r.key)),
                       {values[column]}, &found, &exists, &error))
            return at(column, error);
        if (!exists)
            return at(column,
                      QStringLiteral("%1中没有“%2”").arg(QLatin1String(r.table), values[column].toString()));
    }
    return values;
}

} // namespace

QStringList ImportableTables()
{
    QStringList names;
    for (const TableLayout& s : Layouts())
        names.append(QLatin1String(s.name));
    return names;
}

Result<int> ImportTable(HostContext& ctx, const QString& table, const QByteArray& csv,
                        const ImportOptions& options)
{
    const Result<const TableLayout*> layout = LayoutOf(table);
    if (!layout)
        return Failure{layout.error()};
    Database& db = *ctx.store;
    const Result<DataPacket> columns = Columns(db, QLatin1String(layout.value()->name));
    if (!columns)
        return Failure{columns.error()};
    const Result<QList<CsvRecord>> records = ParseCsv(DecodeCsvBytes(csv));
    if (!records)
        return Failure{records.error()};
    if (records.value().isEmpty())
        return Failure{QStringLiteral("第1行：没有表头")};
    // The first record is the header, so data rows start at index 1.
    const Result<Plan> plan = MakePlan(*layout.value(), columns.value(), records.value().first().fields);
    if (!plan)
        return Failure{plan.error()};
    QString error;
    if (!db.begin(&error))
        return Failure{error};
    // Every failure below returns before guard.commit, so the rows stored so far are never
    // committed.
    TransactionGuard guard(db);
    // A row that refers to another may refer to one stored just before it.
    const int batchRows = plan.value().references.isEmpty() ? BatchRows : 1;
    Batch batch;
    int loaded = 0;
    for (int r = 1; r < records.value().size(); ++r) {
        const CsvRecord& record = records.value()[r];
        const Result<QVariantList> values = RowValues(db, plan.value(), record, options);
        if (!values)
            return Failure{values.error()};
        batch.lines.append(record.line);
        batch.rows.append(values.value());
        // Counts converted rows, which equals stored rows because any store failure returns.
        ++loaded;
        if (batch.rows.size() >= batchRows)
            if (const Result<> stored = Store(db, plan.value(), &batch); !stored)
                return Failure{stored.error()};
    }
    // Flushes the remainder: 450 rows in batches of 200 leave 50 here. An empty batch runs no
    // statement.
    if (const Result<> stored = Store(db, plan.value(), &batch); !stored)
        return Failure{stored.error()};
    if (!guard.commit(&error))
        return Failure{error};
    return loaded;
}

Result<QString> ExportTable(HostContext& ctx, const QString& table)
{
    const Result<const TableLayout*> layout = LayoutOf(table);
    if (!layout)
        return Failure{layout.error()};
    DataPacket rows;
    QString error;
    // Ordered by the key columns, so the export's row order is the same on every run.
    if (!ctx.store->query(
            QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                .arg(QLatin1String(layout.value()->name), layout.value()->keys.join(QStringLiteral(", "))),
            {}, &rows, &error))
        return Failure{error};
    QStringList header;
    for (const DataColumn& c : rows.columns())
        header.append(c.name);
    // The header uses the database's column names, which an import maps back through columnIndex;
    // an employee export therefore carries f_Mmhx hashes, not a password column.
    QString out = CsvLine(header);
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells.append(Cell(rows.value(r, c)));
        out += CsvLine(cells);
    }
    return out;
}

} // namespace qiantai::host
