#include "sale/salesession.h"

#include <utility>

namespace qiantai {

SaleSession& Session()
{
    static SaleSession session;
    return session;
}

void ResetDocumentState(SaleSession& s)
{
    static_cast<SaleDocument&>(s) = SaleDocument();
}

void ResetSessionState(SaleSession& s)
{
    QWidget* const app = s.HostAppHandle;
    QWidget* const control = s.HostControl;
    CoorDispRef host = s.HostObject;
    QString syybm = std::move(s.Syybm);

    s = SaleSession();

    s.HostAppHandle = app;
    s.HostControl = control;
    s.HostObject = host;
    s.Syybm = std::move(syybm);
}

} // namespace qiantai
