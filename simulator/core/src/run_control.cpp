/*
 * Names each run outcome for reports and messages.
 */
#include "vandro/sim/run_control.h"

namespace vandro::sim {

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Running:
        return "running";
    case Outcome::Returned:
        return "returned";
    case Outcome::UnknownService:
        return "unknown service";
    case Outcome::GuestFault:
        return "guest fault";
    case Outcome::TimeLimit:
        return "time limit";
    case Outcome::Aborted:
        return "aborted";
    case Outcome::Deadlock:
        return "deadlock";
    case Outcome::Hang:
        return "hang";
    case Outcome::Stopped:
        return "stopped by user";
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Outcome.
    return "unknown";
}

} // namespace vandro::sim
