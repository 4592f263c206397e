// Where XmlRpc++'s error and log reports go. The library reports malformed
// responses through a process-wide error hook; the program routes both hooks
// to sinks of its own (by default: errors to the standard error stream, log
// messages nowhere). Tests install capturing sinks. Thread-safe.
#pragma once

#include <functional>
#include <string>

namespace missivant {

using XmlRpcErrorSink = std::function<void(const std::string& text)>;
using XmlRpcLogSink = std::function<void(int level, const std::string& text)>;

// Installs the program's handlers into XmlRpc++ (idempotent) and sets the sinks;
// an empty sink restores the default. Returns the sink that was set before.
XmlRpcErrorSink SetXmlRpcErrorSink(XmlRpcErrorSink sink);
XmlRpcLogSink SetXmlRpcLogSink(XmlRpcLogSink sink);

// Installs the handlers with the default sinks (called before any XML-RPC use).
void InstallXmlRpcHooks();

}  // namespace missivant
