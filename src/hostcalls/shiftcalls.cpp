// The host calls of the cash drawer and the cashier's shift.
#include "hostcalls/hostservice.h"

namespace qiantai {

// The contract packs the request into the host's argument order and names which argument carries a
// refusal text; the result is invoke's, true only when the host answered True, with lastStatus()
// and lastError() set by that call.
bool HostService::LogDrawerOpening(const contract::LogDrawerOpening::Request& request)
{
    using Op = contract::LogDrawerOpening;
    QVariantList args = Op::args(request);
    return invoke("LogDrawerOpening", Op::id, args, Op::refusal);
}

} // namespace qiantai

namespace qiantai {

bool HostService::ShiftState(const QString& cashier, contract::ShiftState::Answer& answer)
{
    using Op = contract::ShiftState;
    // The answer is read from the argument list only after invoke returns true, so on a refusal or
    // a raised call `answer` keeps whatever it held before.
    QVariantList args = Op::args({cashier});
    if (!invoke("ShiftState", Op::id, args, Op::refusal))
        return false;
    answer = Op::answer(args);
    return true;
}

bool HostService::OpenShift(const contract::OpenShift::Request& request, int& number)
{
    using Op = contract::OpenShift;
    QVariantList args = Op::args(request);
    if (!invoke("OpenShift", Op::id, args, Op::refusal))
        return false;
    // Of the decoded answer only its number field is handed back; on failure `number` is left
    // unchanged.
    number = Op::answer(args).number;
    return true;
}

bool HostService::ShiftCashMovement(const contract::ShiftCashMovement::Request& request)
{
    using Op = contract::ShiftCashMovement;
    QVariantList args = Op::args(request);
    return invoke("ShiftCashMovement", Op::id, args, Op::refusal);
}

bool HostService::ShiftReport(const QString& cashier, QString& text)
{
    using Op = contract::ShiftReport;
    QVariantList args = Op::args({cashier});
    if (!invoke("ShiftReport", Op::id, args, Op::refusal))
        return false;
    // The report text is taken from the argument list only after the host answered True.
    text = Op::answer(args).text;
    return true;
}

bool HostService::CloseShift(const contract::CloseShift::Request& request,
                             contract::CloseShift::Answer& answer)
{
    using Op = contract::CloseShift;
    QVariantList args = Op::args(request);
    if (!invoke("CloseShift", Op::id, args, Op::refusal))
        return false;
    // The whole decoded answer replaces `answer`, which stays untouched unless the host agreed.
    answer = Op::answer(args);
    return true;
}

} // namespace qiantai
