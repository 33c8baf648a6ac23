// Limited offers (限时限量): an offer price for a limited quantity, reserved
// per document line in tbXsxlqK.
#pragma once

#include "hostcontext.h"

namespace qiantai::host {

struct OfferRequest {
    bool centre = false; // the document is delivered from the distribution centre
    QString department;
    QString document;
    int linePosition = 0; // zero-based
    QString product;
    double quantity = 0;
    double otherLines = 0;
    double unitPrice = 0;
    QString mode; // "0" entry, "1" quantity changed, "2" stock shortfall
};

struct OfferAnswer {
    double price = 0;
    double value = 0;
};

// A store parameter of the host's own: minutes after which a pending
// reservation stops counting against its offer.
inline constexpr char ReservationLimitKey[] = "xlblfz";
constexpr int DefaultReservationLimitMinutes = 30;

struct Reservation {
    QString month, document;
    int line = 0; // zero-based
    QString product, offer;
    double quantity = 0;
    QString day, time, till;
    bool centre = false; // kept in the distribution centre's database
};

// Modes "0" and "1" reserve the line's quantity when the offer still has it
// (replacing the line's earlier reservation) and answer the offer price;
// mode "2" only checks that the offer covers the line and the other lines,
// reserving nothing. Refuses when no offer runs or too little is left.
// A pending reservation counts on its day and for the store's limit
// (ReservationLimitKey) after it was made.
bool QueryOffer(HostContext& ctx, const OfferRequest& request, OfferAnswer* answer, QString* message);

// The reservations of documents not (yet) recorded, in both databases.
bool PendingReservations(HostContext& ctx, QList<Reservation>* out, QString* message);
// Releases the pending reservations of `document`; `released` rows.
bool ReleaseDocumentReservations(HostContext& ctx, const QString& document, int* released, QString* message);
// Releases the pending reservations of this till (ctx.till): a till that
// starts again has no document open.
bool ReleaseTillReservations(HostContext& ctx, int* released, QString* message);

} // namespace qiantai::host
