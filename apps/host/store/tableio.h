// A store's master tables in and out as CSV: products, stock, departments,
// the department-product map, employees and their rights, customers,
// parameters, limited offers and trade statuses.
#pragma once

#include "hostcontext.h"
#include "passwords.h"

#include "base/result.h"

namespace qiantai::host {

// The tables import and export take, e.g. "tbSpda".
QStringList ImportableTables();

struct ImportOptions {
    HashCost hashCost = HashCost::Interactive; // of an employee's password column
};

// Loads `csv` (the file's bytes: UTF-8 or GBK; a header row naming the
// table's columns, then one row per record) into `table`: each row is
// inserted, or updates the row with its key. All rows or none: the first
// bad one stops the load with its line, column and reason (an unknown
// column, a value not of the column's type, a non-finite or negative
// number, a code with characters a code box refuses, a reference to a
// missing row). An employee's `password` column is stored as its hash.
// Answers the number of rows loaded.
Result<int> ImportTable(HostContext& ctx, const QString& table, const QByteArray& csv,
                        const ImportOptions& options = {});

// The rows of `table` in the form ImportTable reads (UTF-8), by key.
Result<QString> ExportTable(HostContext& ctx, const QString& table);

} // namespace qiantai::host
