// IUpdateServices: what the receive thread asks of the update checker and the
// version registration (the account subsystem's CUpdateCheck and
// ReportVersionStatus): is a check busy, start a silent check, report the first
// run of this version. The account subsystem implements it; until then the
// receive thread uses the null services, which do nothing. Called on the
// receive thread; each call returns at once (the work runs on threads of its own).
#pragma once

namespace missivant {

class IUpdateServices {
public:
    virtual ~IUpdateServices() = default;
    virtual bool IsUpdateCheckBusy() = 0;
    // Starts an update check; `silent` tells nothing unless an update is found.
    virtual void CheckForUpdates(bool silent) = 0;
    // Starts the version registration with `statusCode` (17: the first run of this version).
    virtual void ReportVersionStatus(int statusCode) = 0;
};

class CNullUpdateServices final : public IUpdateServices {
public:
    bool IsUpdateCheckBusy() override { return false; }
    void CheckForUpdates(bool) override {}
    void ReportVersionStatus(int) override {}
    static CNullUpdateServices& Instance();
};

}  // namespace missivant
