// A customer pole display on loopback: a LoopbackReceiver whose bytes are
// read back as the screens the display was sent (ESC @, FF, the top line,
// US $ 1 2, the bottom line), decoded from GBK and trimmed.
#pragma once

#include "base/gbk.h"
#include "loopbackreceiver.h"

#include <QList>
#include <QPair>
#include <QString>

namespace qiantai::test {

class LoopbackDisplay {
public:
    using Screen = QPair<QString, QString>; // top, bottom

    quint16 port() const { return receiver_.port(); }
    QByteArray bytes() { return receiver_.bytes(); }

    // Every screen in the order sent; a screen that does not have the
    // command set's form shows as ("?", its bytes in hex).
    QList<Screen> screens()
    {
        QList<Screen> out;
        const QByteArray start("\x1b\x40\x0c", 3);
        const QByteArray second("\x1f\x24\x01\x02", 4);
        const QByteArray all = bytes();
        for (qsizetype at = all.indexOf(start); at >= 0;) {
            const qsizetype next = all.indexOf(start, at + start.size());
            const QByteArray screen = all.mid(at + start.size(), next < 0 ? -1 : next - at - start.size());
            const qsizetype split = screen.indexOf(second);
            if (split < 0)
                out.append({QStringLiteral("?"), QString::fromLatin1(screen.toHex(' '))});
            else
                out.append({FromGbk(screen.left(split)).trimmed(),
                            FromGbk(screen.mid(split + second.size())).trimmed()});
            at = next;
        }
        return out;
    }

private:
    LoopbackReceiver receiver_;
};

} // namespace qiantai::test
