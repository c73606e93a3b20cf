#pragma once

namespace vandro::cli {

// vandro-sim's exit statuses. A run that ends by AppMain returning exits with
// AppMain's result (its low 8 bits); the simulator's own endings use these.
enum ExitStatus : int {
    kUsage = 64,          // bad command line, input script or time
    kBadImage = 65,       // the module image was refused
    kNoModule = 66,       // the module file cannot be read
    kUnknownService = 67, // the module called a service vandro-sim does not provide
    kGuestFault = 68,     // bad access, undefined instruction, bad free
    kTimeLimit = 69,      // --until reached before the module ended
    kAborted = 70,        // the module called abort
    kDeadlock = 71,       // no task can ever run again, or the main task never will
    kStopped = 72,        // the user stopped the simulator, or SIGINT or SIGTERM did
    kHostFailure = 73,    // an output file could not be written, no display...
    kPictureDiffers = 74, // a picture differed from its --expect-screenshot
    kHang = 75,           // the watchdog saw a task run too long without blocking
    kScheduleFails = 76,  // --explore found a schedule under which the run goes wrong
};

} // namespace vandro::cli
