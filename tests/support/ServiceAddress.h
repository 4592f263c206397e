// A service context whose every call goes to the address a test sets (its own
// simulator on 127.0.0.1).
#pragma once

#include <string>

#include "gateway/ServiceContextSource.h"

namespace missivant::test {

class ServiceAddress final : public DefaultServiceContextSource {
public:
    std::string GetServiceUrlOverride() const override { return url; }
    std::string url;
};

}  // namespace missivant::test
