// The store's small records the host operations hand over as they are:
// departments, receipt templates and the system parameters.
#pragma once

#include "database.h"

#include "qiantai/datapacket.h"

namespace qiantai::host {

// The department `code` (f_Bmbm, f_Bmmc, f_Mj, f_Pszxbm); refuses an
// unknown code.
bool DepartmentRecord(Database& store, const QString& code, DataPacket* out, QString* message);

// The distribution centre of department `code`; refuses an unknown
// department and one without a centre.
bool DepartmentCentre(Database& store, const QString& code, QString* centre, QString* message);

// The receipt templates of `category` by name (f_reportname, f_reportinfo,
// f_category).
bool ReportTemplates(Database& store, const QString& category, DataPacket* out, QString* message);

// Every system parameter (f_Csmc, f_Csz of tbSysmsg) by name.
bool SystemParameters(Database& store, DataPacket* out, QString* message);

// Whether the store answers a statement.
bool StoreAnswers(Database& store, QString* message);

} // namespace qiantai::host
