// Cards and certificates from a CSV file, as the store loads them: a header
// line names the columns; every row is checked before anything is written.
#pragma once

#include "cardstore.h"

#include "base/result.h"

#include <QByteArray>
#include <QList>

#include <string>

namespace qiantai::cardd {

struct ImportedMember {
    MemberCard card;
    std::string password;
};

struct CardImport {
    QList<ImportedMember> members;
    QList<Certificate> certificates;
    QList<int> lines; // the file's line of each row, in order
};

enum class ImportKind { Members, Certificates };

// The rows of `bytes` (UTF-8, or GBK when it is not UTF-8). Members: columns
// card_no, member_account, password, balance (yuan), and optionally points
// and status (active, frozen or lost). Certificates: certificate_no,
// face_value (yuan), and optionally deduction (yuan) and state (unused,
// used or void). Fails at the first bad row with "line N, column NAME:
// reason".
Result<CardImport> ParseCardImport(const QByteArray& bytes, ImportKind kind);

} // namespace qiantai::cardd
