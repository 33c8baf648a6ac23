/*
 * Builds and updates the header's offline mark. The text is empty while the host is online, and
 * the label is shown only while it has text.
 */
#include "screens/sales/offlinelabel.h"

#include "controls/cjkfont.h"

#include <QLabel>
#include <QPalette>

namespace qiantai {

QString OfflineHeaderText(const HostOfflineState& state)
{
    if (!state.offline)
        return {};
    return QStringLiteral("离线 待上传%1笔").arg(state.unsent);
}

QLabel* MakeOfflineLabel(QWidget* title)
{
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("lblOffline"));
    label->setFont(SongtiPixelFont(16, true));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    label->setPalette(pal);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->hide();
    return label;
}

void PlaceOfflineLabel(QLabel* label, int titleWidth)
{
    // The label is 260 wide and ends 10 pixels short of the right edge. For example, titleWidth
    // 1024 puts it at x 754.
    label->setGeometry(titleWidth - 10 - 260, 8, 260, 22);
}

void ShowOfflineState(QLabel* label, const HostOfflineState& state)
{
    const QString text = OfflineHeaderText(state);
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace qiantai
