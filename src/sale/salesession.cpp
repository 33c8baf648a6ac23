/*
 * Resets a sale session at two scopes: the current document alone, or the whole session while
 * carrying over the host boundary and operator code.
 */
#include "sale/salesession.h"

#include <utility>

namespace qiantai {

void ResetDocumentState(SaleSession& s)
{
    s.Renew();
}

void ResetSessionState(SaleSession& s)
{
    QWidget* const app = s.HostAppHandle;
    QWidget* const control = s.HostControl;
    CoorDispRef host = s.HostObject;
    QString syybm = std::move(s.Syybm);

    // OwnerWindow is not restored, so it returns to null.
    s = SaleSession();

    s.HostAppHandle = app;
    s.HostControl = control;
    s.HostObject = host;
    s.Syybm = std::move(syybm);
}

} // namespace qiantai
