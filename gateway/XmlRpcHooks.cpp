/*
 * Routes the library's error and log callbacks to replaceable sinks. Two handler objects are
 * registered once for the process; each report looks up the current sink under a shared mutex, so
 * replacing a sink needs no new registration.
 */
#include "gateway/XmlRpcHooks.h"

#include <xmlrpcpp/XmlRpcUtil.h>

#include <cstdio>
#include <mutex>
#include <utility>

namespace missivant {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

XmlRpcErrorSink& ErrorSink() {
    static XmlRpcErrorSink sink;
    return sink;
}

XmlRpcLogSink& LogSink() {
    static XmlRpcLogSink sink;
    return sink;
}

class ErrorHandler final : public XmlRpc::XmlRpcErrorHandler {
public:
    void error(const char* msg) override {
        XmlRpcErrorSink sink;
        {
            // The sink is copied under the lock and called after its release. A sink that replaces
            // itself would otherwise lock the same mutex twice and hang.
            std::lock_guard lock(SinkMutex());
            sink = ErrorSink();
        }
        if (sink)
            sink(msg ? msg : "");
        else
            std::fprintf(stderr, "XML-RPC: %s\n", msg ? msg : "");
    }
};

class LogHandler final : public XmlRpc::XmlRpcLogHandler {
public:
    void log(int level, const char* msg) override {
        XmlRpcLogSink sink;
        {
            std::lock_guard lock(SinkMutex());
            sink = LogSink();
        }
        // A null message becomes an empty text, since a std::string cannot be built from null.
        if (sink) sink(level, msg ? msg : "");
    }
};

}  // namespace

void InstallXmlRpcHooks() {
    // Static, because the library keeps the bare pointers it is given.
    static ErrorHandler errorHandler;
    static LogHandler logHandler;
    static std::once_flag once;
    std::call_once(once, [] {
        XmlRpc::XmlRpcErrorHandler::setErrorHandler(&errorHandler);
        XmlRpc::XmlRpcLogHandler::setLogHandler(&logHandler);
    });
}

XmlRpcErrorSink SetXmlRpcErrorSink(XmlRpcErrorSink sink) {
    InstallXmlRpcHooks();
    std::lock_guard lock(SinkMutex());
    return std::exchange(ErrorSink(), std::move(sink));
}

XmlRpcLogSink SetXmlRpcLogSink(XmlRpcLogSink sink) {
    InstallXmlRpcHooks();
    std::lock_guard lock(SinkMutex());
    return std::exchange(LogSink(), std::move(sink));
}

}  // namespace missivant
