/*
 * Maps service numbers to handlers: numbers below the size of the name list index the named
 * services, and kAppReturn and the number after it index the two internal ones. ServiceCall reads
 * arguments as r0 to r3 and then from the stack at sp, and VariadicArgs steps through them in
 * order.
 */
#include "vandro/sim/service_table.h"

#include "vandro/sim/cpu.h"
#include "vandro/sim/guest_memory.h"

#include <stdexcept>

namespace vandro::sim {

uint32_t ServiceCall::arg(unsigned n) const {
    if (n < 4)
        return cpu_.reg(n);
    // arg(4) is the word at sp, and arg(5) is the word at sp + 4.
    return memory_.read32(cpu_.reg(13) + 4 * (n - 4));
}

void ServiceCall::result(uint32_t value) {
    cpu_.setReg(0, value);
}

uint32_t ServiceCall::returnAddress() const {
    return cpu_.reg(14);
}

uint32_t VariadicArgs::word() {
    return call_.arg(next_++);
}

uint64_t VariadicArgs::doubleWord() {
    // An even register pair, or an 8-byte aligned stack slot; a pair never
    // splits between r3 and the stack.
    if (next_ % 2)
        ++next_;
    // With next_ at 1 the pair comes from r2 and r3, skipping r1; with next_ at 3 it comes from
    // the first two stack words.
    const uint64_t low = call_.arg(next_);
    const uint64_t high = call_.arg(next_ + 1);
    next_ += 2;
    return low | high << 32;
}

ServiceTable::ServiceTable(std::vector<std::string> names)
    : names_(std::move(names)), services_(names_.size()), internal_(2) {}

void ServiceTable::provide(std::string_view name, Service service) {
    const auto n = number(name);
    // Only names in the constructor's list can be provided; any other name throws.
    if (!n)
        throw std::logic_error("no firmware service is named " + std::string(name));
    services_[*n] = std::move(service);
}

void ServiceTable::provideInternal(uint32_t number, Service service) {
    // at() throws for a number outside the two internal slots, including a number below
    // kAppReturn, which wraps.
    internal_.at(number - kAppReturn) = std::move(service);
}

std::optional<uint32_t> ServiceTable::number(std::string_view name) const {
    for (uint32_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return i;
    return std::nullopt;
}

const Service* ServiceTable::find(uint32_t number) const {
    const Service* s = nullptr;
    if (number < services_.size())
        s = &services_[number];
    else if (number >= kAppReturn && number - kAppReturn < internal_.size())
        s = &internal_[number - kAppReturn];
    // A slot never provided holds an empty function and counts as absent.
    return s && *s ? s : nullptr;
}

std::string ServiceTable::name(uint32_t number) const {
    if (number < names_.size())
        return names_[number];
    return "service #" + std::to_string(number);
}

} // namespace vandro::sim
