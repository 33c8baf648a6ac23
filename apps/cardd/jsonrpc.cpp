/*
 * Turns an HTTP body into a JSON-RPC 2.0 reply body. HandleJsonRpc parses the body once. It
 * answers parse errors, empty batches and over-long batches with one error object, and passes each
 * call to HandleOne. HandleOne checks the call's shape, looks up the method in the RpcMethods map
 * and runs it with a CallContext built from the call's "context" member and the till name. Replies
 * to notifications are dropped, except the refusal of a single-call-only method. When nothing is
 * left to send, the result is empty.
 */
#include "jsonrpc.h"

#include "base/logcategories.h"
#include "cardservice.h"

#include <QDebug>

namespace qiantai::cardd {

namespace {

nlohmann::json Error(const nlohmann::json& id, int code, const std::string& message)
{
    // The id is echoed as given; callers pass null when the id is unknown or unusable.
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

bool ValidId(const nlohmann::json& id)
{
    // Objects, arrays and booleans are refused as ids; a missing id has already become null by the
    // time this runs.
    return id.is_string() || id.is_number() || id.is_null();
}

// One call; nothing for a notification. `inBatch`: one of several calls.
std::optional<nlohmann::json> HandleOne(const nlohmann::json& call, const RpcMethods& methods,
                                        const std::string& till, bool inBatch)
{
    if (!call.is_object())
        return Error(nullptr, rpcerror::InvalidRequest, "Invalid Request");
    // "id": null is a call that gets a reply; only an absent id makes a notification.
    const bool notification = !call.contains("id");
    const nlohmann::json id = notification ? nlohmann::json() : call["id"];
    if (!ValidId(id))
        return Error(nullptr, rpcerror::InvalidRequest, "Invalid Request");
    const auto version = call.find("jsonrpc");
    const auto method = call.find("method");
    const auto params = call.find("params");
    const auto context = call.find("context");
    // "jsonrpc" must be the string "2.0" (the number 2.0 fails). "params", when present, must be
    // an array or an object, so "params": 5 is refused.
    if (version == call.end() || *version != "2.0" || method == call.end() || !method->is_string() ||
        (params != call.end() && !params->is_array() && !params->is_object()) ||
        (context != call.end() && !context->is_object()))
        return Error(id, rpcerror::InvalidRequest, "Invalid Request");

    std::optional<nlohmann::json> reply;
    const auto found = methods.find(method->get<std::string>());
    if (found == methods.end()) {
        // For a notification this reply is made and then dropped below.
        reply = Error(id, rpcerror::MethodNotFound, "Method not found");
    } else if (found->second.singleCallOnly() && (notification || inBatch)) {
        // Refused unanswered would look done to nobody: answer even a
        // notification, with a null id.
        qCWarning(lcCardServer).noquote() << method->get<std::string>().c_str()
                                          << "refused:" << (notification ? "notification" : "in a batch");
        // Returns before the notification check below, so this error is sent even for a
        // notification.
        return Error(notification ? nlohmann::json() : id, rpcerror::InvalidRequest,
                     "Invalid Request: " + method->get<std::string>() + " must be a single call with an id");
    } else {
        try {
            CallContext callContext;
            // Without a "context" member it stays the default empty object, and text() then
            // returns empty strings.
            if (context != call.end())
                callContext.context = *context;
            callContext.till = till;
            const nlohmann::json result =
                found->second(params != call.end() ? *params : nlohmann::json::array(), callContext);
            reply = nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}};
        } catch (const InvalidParams& e) {
            // The exception's text reaches the caller here, unlike the internal error below, where
            // it goes only to the log.
            reply = Error(id, rpcerror::InvalidParams, std::string("Invalid params: ") + e.what());
        } catch (const std::exception& e) {
            qCWarning(lcCardServer).noquote()
                << "internal error in" << method->get<std::string>().c_str() << ":" << e.what();
            reply = Error(id, rpcerror::InternalError, "Internal error");
        }
    }
    // The method has run; its result or error is discarded.
    if (notification)
        return std::nullopt;
    return reply;
}

} // namespace

std::string CallContext::text(const char* name) const
{
    const auto v = context.find(name);
    // A number or an object under `name` also gives an empty string, e.g. "payment": 12.
    return v != context.end() && v->is_string() ? v->get<std::string>() : std::string();
}

std::optional<std::string> HandleJsonRpc(const std::string& body, const RpcMethods& methods,
                                         const std::string& till)
{
    // Without exceptions, bad JSON yields a discarded value instead of throwing.
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    if (request.is_discarded())
        return Error(nullptr, rpcerror::ParseError, "Parse error").dump();
    if (!request.is_array()) {
        const auto reply = HandleOne(request, methods, till, false);
        return reply ? std::optional<std::string>(reply->dump()) : std::nullopt;
    }
    // An empty array gets a single error object, not an array.
    if (request.empty())
        return Error(nullptr, rpcerror::InvalidRequest, "Invalid Request").dump();
    // Checked before any call runs: with 21 calls, none of them is executed.
    if (request.size() > MaxBatchCalls) {
        qCWarning(lcCardServer) << "batch of" << request.size() << "calls refused";
        return Error(nullptr, rpcerror::InvalidRequest,
                     "Invalid Request: at most " + std::to_string(MaxBatchCalls) + " calls in a batch")
            .dump();
    }
    nlohmann::json replies = nlohmann::json::array();
    for (const auto& call : request) {
        // A bad entry inside a batch, such as a bare number, gets its own error in the array while
        // the others still run.
        if (auto reply = HandleOne(call, methods, till, true))
            replies.push_back(*reply);
    }
    // A batch of nothing but notifications gets no body at all.
    if (replies.empty())
        return std::nullopt;
    return replies.dump();
}

} // namespace qiantai::cardd
