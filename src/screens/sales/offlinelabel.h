// The sales screen header's offline mark: "离线" and the sales waiting to
// be sent to the store, while the host sells from its standby store.
#pragma once

#include "sale/offlinestate.h"

#include <QString>

class QLabel;
class QWidget;

namespace qiantai {

// "离线 待上传N笔" while offline; empty otherwise.
QString OfflineHeaderText(const HostOfflineState& state);

// The header's label "lblOffline", hidden until the host is offline.
QLabel* MakeOfflineLabel(QWidget* title);
// At the right of a title `titleWidth` wide, above the clock.
void PlaceOfflineLabel(QLabel* label, int titleWidth);
void ShowOfflineState(QLabel* label, const HostOfflineState& state);

} // namespace qiantai
