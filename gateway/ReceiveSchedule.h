// IReceiveSchedule: what worker threads may do to the automatic receive schedule
// (CRunPattern, owned by the main frame): stop it after a network or service error,
// so that automatic retrieval ends until the next reset. Safe from any thread.
#pragma once

namespace missivant {

class IReceiveSchedule {
public:
    virtual void Stop() = 0;

protected:
    ~IReceiveSchedule() = default;
};

}  // namespace missivant
