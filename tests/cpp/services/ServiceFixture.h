#pragma once
// A kit port opened on its own simulated transceiver, with a service port on
// it, and helpers to script the remote side.
#include "support/SimTransceiver.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/services/ServicePort.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace servicestest {

using simtest::Bytes;
using simtest::hexBytes;
using simtest::hexString;

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = std::make_shared<zadode::access::FT12_SerialPort>(true);
        port->open(sim.slavePath());
        ASSERT_TRUE(port->isOpen());
        // As the serial-port bridge sets it after opening.
        port->setLDataConfirmTimeout(800);
        servicePort = std::make_shared<zadode::services::ServicePort>(port);
    }

    void TearDown() override
    {
        servicePort.reset();
        port.reset();
    }

    // A scripted answer: every request matching `match` (a JSON object of the
    // simulator's rule fields) is answered with `reply` (an object or a list).
    void rule(const std::string& match, const std::string& reply, int times = -1)
    {
        sim.call("{\"cmd\":\"rule\",\"match\":" + match + ",\"reply\":" + reply
            + (times < 0 ? std::string() : ",\"times\":" + std::to_string(times)) + "}");
    }
    void clearRules() { sim.call("{\"cmd\":\"clear_rules\"}"); }

    // L_Data.req frames the library sent since `since`, as hex.
    std::vector<std::string> sentSince(std::size_t since)
    {
        std::vector<std::string> sent;
        for (const Bytes& cemi : sim.hostCemi("11", since))
            sent.push_back(hexString(cemi));
        return sent;
    }

    simtest::SimTransceiver sim;
    std::shared_ptr<zadode::access::FT12_SerialPort> port;
    std::shared_ptr<zadode::services::ServicePort> servicePort;
};

// A serial number and a domain address used throughout.
const char* const kSerial = "00 FA 11 22 33 44";
const char* const kDomain = "00 00 DE AD 00 01"; // the simulated transceiver's own

inline std::vector<unsigned char> bytes(const std::string& hex)
{
    Bytes b = hexBytes(hex);
    return std::vector<unsigned char>(b.begin(), b.end());
}

// Runs a service (or any function) on its own thread, keeping what it raised.
class Background {
public:
    explicit Background(std::function<void()> run)
        : thread_([this, run] {
            try {
                run();
            } catch (...) {
                error_ = std::current_exception();
            }
        })
    {
    }
    ~Background()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // Joins; rethrows what the run raised.
    void join()
    {
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    std::exception_ptr error_;
    std::thread thread_;
};

} // namespace servicestest
