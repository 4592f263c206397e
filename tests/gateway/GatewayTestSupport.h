// Small helpers shared by the gateway's test programs.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "gateway/XmlRpcHooks.h"
#include "platform/Clock.h"

namespace missivant::test {

// Seconds since 1970 of a local date and time (the tests pin the time zone).
inline std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return FromLocalTime(tm);
}

// Captures what XmlRpc++ reports through its error hook while it lives.
class XmlRpcErrorCapture {
public:
    XmlRpcErrorCapture() {
        previous_ = SetXmlRpcErrorSink([this](const std::string& text) { errors.push_back(text); });
    }
    ~XmlRpcErrorCapture() { SetXmlRpcErrorSink(previous_); }
    XmlRpcErrorCapture(const XmlRpcErrorCapture&) = delete;
    XmlRpcErrorCapture& operator=(const XmlRpcErrorCapture&) = delete;

    std::vector<std::string> errors;

private:
    XmlRpcErrorSink previous_;
};

}  // namespace missivant::test
