// Comma-separated text: the day report's CSV and the tables' import and
// export. Fields with a comma, quote or line break are quoted, quotes
// doubled; lines end in CR LF.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace qiantai::host {

QString CsvField(const QString& text);
QString CsvLine(const QStringList& fields);

struct CsvRecord {
    int line = 0; // where the record begins, from 1
    QStringList fields;
};

// The text of a CSV file: UTF-8 (with or without its byte order mark) when
// it is valid UTF-8, else GBK.
QString DecodeCsvBytes(const QByteArray& bytes);

// The records of `text`, blank lines left out; refuses a quote left open
// with the line it opened on.
Result<QList<CsvRecord>> ParseCsv(const QString& text);

} // namespace qiantai::host
