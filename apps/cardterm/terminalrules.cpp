/*
 * Implements the simulated card terminal. ParseTerminalRequest slices the fixed-width request into
 * a TerminalRequest, Decide or DecideRefund turn it into a response code, and
 * BuildTerminalResponse lays the decision out as fixed-width text. Refunds are checked against a
 * TerminalJournal of sold and refunded fen per reference, which is read from and appended to a
 * plain text file. Configuration comes from an optional JSON file whose missing keys keep their
 * defaults.
 */
#include "terminalrules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

namespace qiantai::cardterm {

namespace {

// Offsets are 0-based: the type occupies 0-1, the amount 2-13, and the reserved blanks 14-33.
constexpr int AmountStart = 2;
constexpr int AmountWidth = 12;
constexpr int ReservedEnd = 34; // bytes 15-34 are blanks (a refund: 15-26 the original)
constexpr int OriginalWidth = 12;
constexpr int StationWidth = 8;
constexpr int CashierWidth = 6;
constexpr int FirstPieceWidth = 37;
constexpr int SecondPieceWidth = 104;
// The request length when no field overflows: 34 leading bytes plus 8 + 6 + 37 + 104 = 189.
constexpr std::size_t FixedLength = 189;

bool AllDigits(const std::string& s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string RightTrimmed(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Reads a field of `width` bytes at `pos`. When the request is longer than the
// fixed layout (`spare` bytes longer), a field whose bytes are all taken and
// go on without a blank is taken as longer than its width.
std::string ReadField(const std::string& text, std::size_t& pos, int width, std::size_t& spare)
{
    std::size_t end = pos + std::size_t(width);
    // Example: a 190-byte request leaves one spare byte. A nine-digit station fills all eight
    // bytes, so its ninth digit is read into the same field and spare drops to 0, moving every
    // later field along by one.
    if (spare > 0 && text[end - 1] != ' ') {
        while (spare > 0 && end < text.size() && text[end] != ' ') {
            ++end;
            --spare;
        }
    }
    std::string value = RightTrimmed(text.substr(pos, end - pos));
    pos = end;
    return value;
}

std::string Padded(std::string s, std::size_t width)
{
    s.resize(std::max(s.size(), width), ' ');
    return s;
}

} // namespace

bool LoadTerminalConfig(const std::string& path, TerminalConfig* config, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        *error = path + " is not a JSON object";
        return false;
    }
    TerminalConfig c;
    if (json.contains("amountLimit")) {
        if (!json["amountLimit"].is_number()) {
            *error = "amountLimit is not a number";
            return false;
        }
        // The limit is given in yuan and kept in fen, rounded: 50000.00 becomes 5000000.
        c.amountLimitFen = std::llround(json["amountLimit"].get<double>() * 100);
    }
    if (json.contains("declinedCards")) {
        if (!json["declinedCards"].is_array()) {
            *error = "declinedCards is not a list";
            return false;
        }
        for (const auto& card : json["declinedCards"]) {
            // Entries that are not strings are dropped without an error.
            if (card.is_string())
                c.declinedCards.insert(card.get<std::string>());
        }
    }
    if (json.contains("logFile") && json["logFile"].is_string())
        c.logFile = json["logFile"].get<std::string>();
    if (json.contains("journalFile") && json["journalFile"].is_string())
        c.journalFile = json["journalFile"].get<std::string>();
    *config = c;
    return true;
}

bool ParseTerminalRequest(const std::string& request, TerminalRequest* parsed, std::string* error)
{
    if (request.size() < FixedLength) {
        *error = "request shorter than " + std::to_string(FixedLength) + " bytes";
        return false;
    }
    const bool refund = request.compare(0, 2, "01") == 0;
    if (!refund && request.compare(0, 2, "00") != 0) {
        *error = "transaction type is neither 00 nor 01";
        return false;
    }
    const std::string amount = request.substr(AmountStart, AmountWidth);
    if (!AllDigits(amount)) {
        *error = "amount field is not 12 digits";
        return false;
    }
    TerminalRequest r;
    r.refund = refund;
    // For a refund the original reference takes the first 12 reserved bytes, so only bytes 26-33
    // must then be blank.
    int reserved = AmountStart + AmountWidth;
    if (refund) {
        r.original = request.substr(std::size_t(reserved), OriginalWidth);
        if (!AllDigits(r.original)) {
            *error = "original reference is not 12 digits";
            return false;
        }
        reserved += OriginalWidth;
    }
    for (int i = reserved; i < ReservedEnd; ++i) {
        if (request[std::size_t(i)] != ' ') {
            *error = "reserved fields are not blank";
            return false;
        }
    }
    // Twelve digits always fit in a long long, so stoll cannot overflow here.
    r.amountFen = std::stoll(amount);
    std::size_t spare = request.size() - FixedLength;
    std::size_t pos = ReservedEnd;
    r.stationNo = ReadField(request, pos, StationWidth, spare);
    r.cashierCode = ReadField(request, pos, CashierWidth, spare);
    r.firstPiece = ReadField(request, pos, FirstPieceWidth, spare);
    // The second piece takes everything left, including any spare bytes the earlier fields did not
    // use.
    r.secondPiece = RightTrimmed(request.substr(pos));
    if (request.size() - pos < std::size_t(SecondPieceWidth)) {
        *error = "second swipe field shorter than its width";
        return false;
    }
    *parsed = r;
    return true;
}

TerminalDecision Decide(const TerminalConfig& config, const TerminalRequest& request)
{
    TerminalDecision d;
    d.amountFen = request.amountFen;
    d.maskedCard = MaskCard(request.firstPiece);
    const std::size_t length = request.firstPiece.size();
    // Checks run in this order, so a bad card number is reported before a bad amount. An amount
    // equal to the limit is approved: with the default limit, 5000000 passes while 5000001 gives
    // OverLimit.
    if (!AllDigits(request.firstPiece) || length < 12 || length > 19)
        d.code = InvalidCard;
    else if (request.amountFen <= 0)
        d.code = InvalidAmount;
    else if (config.declinedCards.count(request.firstPiece) != 0)
        d.code = DeclinedCard;
    else if (request.amountFen > config.amountLimitFen)
        d.code = OverLimit;
    else
        d.code = Approved;
    return d;
}

TerminalDecision DecideRefund(const TerminalJournal& journal, const TerminalRequest& request)
{
    TerminalDecision d;
    d.amountFen = request.amountFen;
    d.maskedCard = MaskCard(request.firstPiece);
    const auto sold = journal.sold.find(request.original);
    const auto refunded = journal.refunded.find(request.original);
    // Example: sold 1000 and refunded 600 leaves 400; a refund of 400 is approved and one of 401
    // gets RefundTooLarge.
    const long long left = sold == journal.sold.end()
                               ? 0
                               : sold->second - (refunded == journal.refunded.end() ? 0 : refunded->second);
    if (request.amountFen <= 0)
        d.code = InvalidAmount;
    else if (sold == journal.sold.end())
        d.code = UnknownOriginal;
    else if (request.amountFen > left)
        d.code = RefundTooLarge;
    else
        d.code = Approved;
    return d;
}

TerminalJournal LoadTerminalJournal(const std::string& path)
{
    TerminalJournal journal;
    std::ifstream in(path);
    std::string kind, reference;
    long long fen = 0;
    // Reading stops at the first line that does not parse, and any kind other than S is counted as
    // a refund.
    while (in >> kind >> reference >> fen)
        (kind == "S" ? journal.sold : journal.refunded)[reference] += fen;
    return journal;
}

void AppendToJournal(const std::string& path, char kind, const std::string& reference, long long fen)
{
    std::ofstream out(path, std::ios::app);
    out << kind << ' ' << reference << ' ' << fen << '\n';
}

std::string MaskCard(const std::string& cardNo)
{
    // A number of four digits or fewer is fully starred; for a longer one, 6222021234 becomes
    // ******1234.
    if (cardNo.size() <= 4)
        return std::string(cardNo.size(), '*');
    return std::string(cardNo.size() - 4, '*') + cardNo.substr(cardNo.size() - 4);
}

std::string BuildTerminalResponse(const TerminalDecision& decision, const std::string& authCode,
                                  const std::string& reference)
{
    const bool approved = decision.code == Approved;
    // A negative amount prints as zero, and a number longer than 12 digits keeps only its last 12.
    std::string amount = std::to_string(std::max(0LL, decision.amountFen));
    if (amount.size() < 12)
        amount.insert(0, 12 - amount.size(), '0');
    // Padded never truncates, so the fixed positions hold only while the code fits in six bytes;
    // the whole line is 91 bytes.
    std::string response = Padded(decision.code, 6) + "  ";          // 1-8
    response += Padded(decision.maskedCard.substr(0, 20), 20);       // 9-28
    response += "    ";                                              // 29-32
    // The authorisation code and reference are left blank unless the decision is Approved.
    response += Padded(approved ? authCode.substr(0, 6) : "", 6);    // 33-38
    response += amount.substr(amount.size() - 12);                   // 39-50
    response += std::string(29, ' ');                                // 51-79
    response += Padded(approved ? reference.substr(0, 12) : "", 12); // 80-91
    return response;
}

} // namespace qiantai::cardterm
