/*
 * Picks the authorization texts by right and makes one try through the host. The host first
 * verifies the password, then the permission. The refusal text depends on which call failed and
 * whether the permission call raised.
 */
#include "screens/discount/frmgrantrules.h"

#include "hostcalls/hostservice.h"
#include "screens/discount/frmzkszrules.h"

namespace qiantai {

QString GrantHeading(const QString& right)
{
    if (right == RightReturnGoods)
        return QStringLiteral("退货授权");
    if (right == RightOpenDrawer)
        return QStringLiteral("开钱箱授权");
    if (right == RightRefundToCash)
        return QStringLiteral("改退现金授权");
    // Any other right, including RightBelowLowestPrice, falls to the lowest-price heading.
    return right == RightBelowCost ? QStringLiteral("低于进价授权") : QStringLiteral("低于最低售价授权");
}

QString GrantMissingRightMessage(const QString& right, const QString& typedCode)
{
    if (right == RightOpenDrawer)
        return QStringLiteral("职员 ") + typedCode + QStringLiteral(" 没有开钱箱的权限");
    if (right == RightRefundToCash)
        return QStringLiteral("职员 ") + typedCode + QStringLiteral(" 没有改退现金的权限");
    const QString missing = right == RightReturnGoods ? QStringLiteral(" 没有退货的权限")
                            : right == RightBelowCost ? QStringLiteral(" 没有低于最后进价的权限")
                                                      : QStringLiteral(" 没有低于最低售价的权限");
    // The code is inserted untrimmed, exactly as typed.
    return QStringLiteral("职员 ") + typedCode + missing;
}

QString GrantErrorCaption()
{
    return QStringLiteral("授权时出错");
}

bool TryGrant(HostService& host, const QString& typedCode, const QString& typedPassword, const QString& right,
              QVariant& refusal)
{
    const QString code = typedCode.trimmed();
    // Both the code and the password are trimmed, so surrounding spaces never cause a refusal.
    if (!host.VerifyPassword(code, typedPassword.trimmed())) {
        // For a bad pair, the host's error is shown as it is.
        refusal = host.lastError();
        return false;
    }
    if (host.CheckPermission(code, right))
        return true;
    // A failed call is not an answer about the right: show what went wrong.
    refusal = host.lastStatus() == HostCallStatus::Raised
                  ? host.lastError()
                  : QVariant(GrantMissingRightMessage(right, typedCode));
    return false;
}

} // namespace qiantai
