#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandro::sim {

class Cpu;
class GuestMemory;

// One call of a firmware service: arguments as the procedure call standard
// passes them (r0-r3, then the stack), the result in r0.
class ServiceCall {
  public:
    ServiceCall(Cpu& cpu, GuestMemory& memory) : cpu_(cpu), memory_(memory) {}

    uint32_t arg(unsigned n) const;
    int32_t signedArg(unsigned n) const { return static_cast<int32_t>(arg(n)); }
    void result(uint32_t value);
    uint32_t returnAddress() const;
    GuestMemory& memory() { return memory_; }
    Cpu& cpu() { return cpu_; }

  private:
    Cpu& cpu_;
    GuestMemory& memory_;
};

// Reads the variadic arguments of a call in order, 64-bit ones aligned as the
// procedure call standard wants.
class VariadicArgs {
  public:
    VariadicArgs(const ServiceCall& call, unsigned firstArg) : call_(call), next_(firstArg) {}
    uint32_t word();
    uint64_t doubleWord();

  private:
    const ServiceCall& call_;
    unsigned next_;
};

using Service = std::function<void(ServiceCall&)>;

// Which host function serves which firmware service. Numbers below 0x1000 are
// the imported names in slot order; the firmware's own entry points (the
// returns from AppMain and from task bodies) have numbers from 0x1000 up.
class ServiceTable {
  public:
    static constexpr uint32_t kAppReturn = 0x1000;
    static constexpr uint32_t kTaskReturn = 0x1001;

    // The instruction that calls service `number`: SVC with the number as its
    // comment field, which is how the execution core tells the services apart.
    static constexpr uint32_t callInstruction(uint32_t number) { return 0xEF000000 | number; }

    explicit ServiceTable(std::vector<std::string> names);

    // Throws std::logic_error for a name outside the list.
    void provide(std::string_view name, Service service);
    void provideInternal(uint32_t number, Service service);

    std::optional<uint32_t> number(std::string_view name) const;
    const Service* find(uint32_t number) const;
    std::string name(uint32_t number) const;
    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;
    std::vector<Service> services_;
    std::vector<Service> internal_;
};

} // namespace vandro::sim
