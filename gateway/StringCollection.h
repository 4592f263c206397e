// A read-only list of texts handed out one by one (the sender ids of the
// service's XML-RPC reply). Implemented by CXmlRpcResponseList.
#pragma once

#include <string>

namespace missivant {

class IQVRXStringCollection {
public:
    virtual ~IQVRXStringCollection() = default;
    // Resets the cursor and gives the first text; false when the list is empty.
    virtual bool GetFirst(std::string& text) = 0;
    // The next text; false at the end.
    virtual bool GetNext(std::string& text) = 0;
    virtual int GetCount() const = 0;
};

}  // namespace missivant
