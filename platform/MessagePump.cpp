/*
 * Keeps the installed pump in an atomic pointer that falls back to a do-nothing pump, so
 * MessagePump can dereference it unchecked.
 */
#include "platform/MessagePump.h"

#include <atomic>

namespace missivant {
namespace {

class NullPump final : public IMessagePump {
public:
    void PumpPending() override {}
};

NullPump g_nullPump;
std::atomic<IMessagePump*> g_pump{&g_nullPump};

}  // namespace

IMessagePump& MessagePump() {
    return *g_pump.load();
}

void SetMessagePump(IMessagePump* pump) {
    g_pump = pump ? pump : &g_nullPump;
}

}  // namespace missivant
