// Supervisor authorization for a right: its texts and one try with an
// employee code and password.
#pragma once

#include "qiantai/hostcontract.h"

#include <QString>
#include <QVariant>

namespace qiantai {

class HostService;

// The right to take goods back against a sale.
inline const QString RightReturnGoods = QString::fromLatin1(contract::ReturnRight);
// The right to pay a return's card refund out in cash.
inline const QString RightRefundToCash = QString::fromLatin1(contract::RefundToCashRight);

// "退货授权" for returns, "低于进价授权" for the right to sell below cost,
// "开钱箱授权" for the drawer, "改退现金授权" for a card refund paid in cash,
// "低于最低售价授权" otherwise.
QString GrantHeading(const QString& right);

// The refusal for an employee without the right, naming the code as typed.
QString GrantMissingRightMessage(const QString& right, const QString& typedCode);

// Caption of the authorization's messages.
QString GrantErrorCaption();

// One try: the host verifies the trimmed code and password, then checks that
// the employee holds `right`. True when granted; otherwise `refusal` holds
// what to show: the host's text or texts when the pair is not valid or a call
// failed, else the missing-right message with the code as typed.
bool TryGrant(HostService& host, const QString& typedCode, const QString& typedPassword, const QString& right,
              QVariant& refusal);

} // namespace qiantai
