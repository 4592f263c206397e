// What the view manager asks of the home page view (view 15): the program's pages.
#pragma once

#include <string>

namespace missivant {

class IHomePages {
public:
    virtual ~IHomePages() = default;
    virtual void ShowHome() = 0;
    virtual void ShowLoggedOut() = 0;
    virtual void ShowPage(int mode, const std::string& page) = 0;
};

}  // namespace missivant
