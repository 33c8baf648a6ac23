// The built card server on the demo cards, with till keys, and a till that
// calls it: for tests of the program as the store runs it.
#pragma once

#include "cardprocess.h"
#include "cardserverkit.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>
#include <httplib.h>

namespace qiantai::test {

// Two tills, till-01 and till-02, each with its key.
inline const std::string TillA = "0123456789abcdef0001";
inline const std::string TillB = "0123456789abcdef0002";

class CardProgramTest : public ::testing::Test {
protected:
    // Starts the server with `arguments` besides the database and the keys.
    void start(const QStringList& arguments = QStringList())
    {
        ASSERT_TRUE(cards_.ok) << cards_.error.toStdString();
        keyFile_ = cards_.dir.filePath(QStringLiteral("tills"));
        QFile keys(keyFile_);
        ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
        keys.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        keys.write(("till-01 " + TillA + "\ntill-02 " + TillB + "\n").c_str());
        keys.close();
        server_ = std::make_unique<CardServerProcess>(
            cards_.location.database, QStringList{QStringLiteral("--till-keys"), keyFile_} + arguments);
        ASSERT_NE(server_->port(), 0) << server_->output().toStdString();
    }

    // One call as `till` (its key); null when there was no JSON answer.
    nlohmann::json call(const std::string& till, const std::string& method, const nlohmann::json& params,
                        const nlohmann::json& context = nlohmann::json::object(), int seconds = 30)
    {
        const nlohmann::json body = {
            {"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}, {"context", context}};
        httplib::Client client("127.0.0.1", server_->port());
        client.set_connection_timeout(seconds, 0);
        client.set_read_timeout(seconds, 0);
        client.set_write_timeout(seconds, 0);
        client.set_bearer_token_auth(till);
        const auto reply = client.Post("/rpc", body.dump(), "application/json");
        return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
    }
    // The token of a good query of `params`, or empty.
    std::string token(const std::string& till, const nlohmann::json& params)
    {
        return call(till, "QueryCard", params)["result"].value("token", std::string());
    }
    static nlohmann::json MemberQuery(const std::string& password = "123456")
    {
        return nlohmann::json::array({"0", "8800000001", password, "1", "", "0101"});
    }
    static nlohmann::json MemberPayment(const std::string& document, double amount)
    {
        return nlohmann::json::array(
            {"0", document, "0101", "8800000001", "M00000001", amount, "", "0012", "cashier", ""});
    }
    qint64 balance()
    {
        const Result<cardd::MemberCard> card = cards_.store->readMember(QStringLiteral("8800000001"));
        return card ? card.value().balanceFen : -1;
    }
    static std::string today()
    {
        return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
    }

    DemoCardStore cards_;
    QString keyFile_;
    std::unique_ptr<CardServerProcess> server_;
    long long id_ = 0;
};

} // namespace qiantai::test
