/*
 * Builds and reads the fixed-width GBK byte records exchanged with the card terminal. SplitSwipe
 * turns swiped text into two pieces, which BuildCardRequest pads into a type "00" request with the
 * amount from AmountToFen. BuildCardRefundRequest writes a type "01" request that carries a
 * twelve-digit reference where a sale has reserved blanks. ParseCardResponse slices the terminal's
 * answer at fixed 1-based byte positions into a CardResponse. Widths count GBK bytes, not
 * characters.
 */
#include "devices/cardrequest.h"

#include "base/commonhelpers.h"
#include "base/gbk.h"
#include "base/money.h"
#include "base/numbers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qiantai {

namespace {

// Blank-padded on the right to `width` bytes; a longer value stays whole.
QByteArray PadField(const QString& text, int width)
{
    return ToGbk(PadText(text, width, 1));
}

QString Slice(const QByteArray& bytes, int firstPosition, int lastPosition)
{
    // Positions are 1-based and inclusive, so bytes 5-6 become mid(4, 2). A response too short for
    // the range gives a shorter or empty text instead of an error.
    return FromGbk(bytes.mid(firstPosition - 1, lastPosition - firstPosition + 1));
}

} // namespace

SwipePieces SplitSwipe(const QString& swipeText)
{
    QString text = swipeText;
    // Turning both separators into tabs lets one split handle "=" and "+" alike: ";12=34?" becomes
    // "12\t34".
    text.remove(QLatin1Char(';')).remove(QLatin1Char('?'));
    text.replace(QLatin1Char('='), QLatin1Char('\t')).replace(QLatin1Char('+'), QLatin1Char('\t'));
    QStringList pieces;
    SplitText(QStringLiteral("\t"), text, pieces);
    // Only the first two pieces are kept; any later piece is dropped.
    if (pieces.size() < 2)
        return {};
    return {pieces.at(0), pieces.at(1)};
}

qint64 AmountToFen(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // Rounding to six places before truncating absorbs binary error. 0.29 * 100 is
    // 28.999999999999996, which rounds to 29 and truncates to 29.
    return qint64(std::trunc(RoundTo(amount * 100, 6)));
}

QByteArray BuildCardRequest(const QString& firstPiece, const QString& secondPiece, qint64 amountFen,
                            const QString& cashierCode, const QString& stationNo)
{
    using W = CardRequestWidths;
    // The type field comes first; the refund uses "01".
    QByteArray request("00");
    // A negative amount has no place in the field: 0.
    request += PadNumber(W::Amount, true, qMax<qint64>(0, amountFen)).toLatin1();
    // The three reserved fields go out as one run of 20 blanks.
    request += QByteArray(W::Reserved1 + W::Reserved2 + W::Reserved3, ' ');
    request += PadField(stationNo, W::StationNo);
    request += PadField(cashierCode, W::CashierCode);
    request += PadField(firstPiece, W::FirstPiece);
    request += PadField(secondPiece, W::SecondPiece);
    return request;
}

QByteArray BuildCardRefundRequest(const QString& reference, qint64 amountFen, const QString& cashierCode)
{
    using W = CardRequestWidths;
    constexpr int ReferenceWidth = 12;
    const QString original = reference.trimmed();
    // Anything but exactly twelve ASCII digits after trimming gives an empty request, so callers
    // can test isEmpty before sending.
    if (original.size() != ReferenceWidth || !std::all_of(original.cbegin(), original.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return {};
    QByteArray request("01");
    request += PadNumber(W::Amount, true, qMax<qint64>(0, amountFen)).toLatin1();
    request += original.toLatin1();
    // The reference takes 12 of the 20 reserved bytes and blanks fill the other 8. Every later
    // field then starts at the same offset as in a sale request.
    request += QByteArray(W::Reserved1 + W::Reserved2 + W::Reserved3 - ReferenceWidth, ' ');
    // A refund leaves the station number and both swipe pieces blank; only the cashier code is
    // filled.
    request += PadField(QString(), W::StationNo);
    request += PadField(cashierCode, W::CashierCode);
    request += PadField(QString(), W::FirstPiece);
    request += PadField(QString(), W::SecondPiece);
    return request;
}

QString CardResponse::transactionCode() const
{
    // For example, code "100005" is not approved and gives "1" + "05" = "105".
    return approved() ? QStringLiteral("PCA") : code1 + code56;
}

CardResponse ParseCardResponse(const QByteArray& response)
{
    CardResponse r;
    r.code = Slice(response, 1, 6);
    r.code1 = Slice(response, 1, 1);
    r.code56 = Slice(response, 5, 6);
    // The code fields stay untrimmed so that approved() compares all six bytes; these text fields
    // are trimmed.
    r.khxx = Slice(response, 9, 28).trimmed();
    r.gxx3 = Slice(response, 33, 38).trimmed();
    r.gxx2 = Slice(response, 80, 91).trimmed();
    return r;
}

} // namespace qiantai
