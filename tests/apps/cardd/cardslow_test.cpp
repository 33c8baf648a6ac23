// Slow connections from many addresses cannot keep a till from the built
// card server: their heads have a short deadline and a newcomer takes the
// place of the oldest of them.
#include "cardprogramkit.h"
#include "rawconnection.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using nlohmann::json;
using qiantai::test::RawConnection;
using namespace std::chrono_literals;

namespace {

class CardSlowClients : public qiantai::test::CardProgramTest {};

// `perAddress` connections from each of `addresses` loopback addresses
// (127.0.0.2 up) that send a request head a line at a time and never end
// it; closed ones are opened again, until the object goes.
class SlowClients {
public:
    SlowClients(int port, int addresses, int perAddress)
    {
        thread_ = std::thread([=] {
            std::vector<std::unique_ptr<RawConnection>> held(std::size_t(addresses * perAddress));
            while (!stop_) {
                for (std::size_t i = 0; i < held.size() && !stop_; ++i) {
                    bool closed = held[i] == nullptr;
                    if (!closed)
                        held[i]->receive(0ms, &closed);
                    if (closed || !held[i]->send("X-Slow: 1\r\n")) {
                        const std::string from = "127.0.0." + std::to_string(2 + int(i) % addresses);
                        held[i] = std::make_unique<RawConnection>(port, from.c_str());
                        held[i]->send("POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\n");
                        ++opened;
                    }
                }
                std::this_thread::sleep_for(200ms);
            }
        });
    }
    ~SlowClients()
    {
        stop_ = true;
        thread_.join();
    }
    std::atomic<int> opened{0};

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

TEST_F(CardSlowClients, ATillIsAnsweredWhileEightySlowConnectionsFromTenAddressesAreHeld)
{
    start();
    SlowClients slow(server_->port(), 10, 8);
    while (slow.opened < 80)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(1s);
    std::string timings;
    for (int i = 0; i < 7; ++i) {
        const auto begun = std::chrono::steady_clock::now();
        const json r = call(qiantai::test::TillA, "QueryCard", json::array({"1", "7700000001", "0101"}),
                            json::object(), 10);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
        timings += " " + std::to_string(took.count()) + " ms";
        EXPECT_TRUE(r.is_object() && r["result"]["ok"] == true) << i << ": " << r.dump();
        // The goal is well under a second; the guard is generous for a busy
        // machine.
        EXPECT_LT(took, 5s) << i;
        std::this_thread::sleep_for(500ms);
    }
    std::printf("till queries beside 80 slow connections:%s (%d slow ones opened)\n", timings.c_str(),
                slow.opened.load());
}
