/*
 * Turns a batch's scenario results into JUnit XML and turns exit statuses into a few words. xml()
 * makes one pass over the cases to count failures and errors and sum the time, then a second pass
 * to write one testcase per case. A case that passed becomes an empty element, and any other gets
 * a failure or error child, chosen by isError. Every text placed in an attribute or element goes
 * through escaped. write() truncates the file and puts the xml() text in it.
 */
#include "junit_report.h"

#include "exit_status.h"

#include "vandro/frontend/error.h"

#include <cstdio>
#include <fstream>

namespace vandro::cli {

namespace {

// Text in an attribute or element: markup characters escaped, and control
// characters XML 1.0 cannot carry at all replaced.
std::string escaped(const std::string& text) {
    std::string out;
    // Taking each byte as unsigned char keeps bytes 0x80 and up positive, so the c >= 0x80 test
    // sees them. Apostrophes pass through unescaped, which works because every attribute here is
    // written in double quotes.
    for (unsigned char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (c < 0x20 && c != '\t' && c != '\n')
                out += '?';
            else if (c >= 0x80)
                out += "&#" + std::to_string(c) + ";"; // messages are Latin-1
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

// Gives three decimals, so 1.23456 gives "1.235". snprintf cuts anything longer than the buffer
// instead of writing past it.
std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Statuses that say the scenario never ran as written, rather than that the
// module did something wrong.
bool isError(int status) {
    // Only these three statuses count as JUnit errors. Every other nonzero status, including a
    // picture that differs and the module's own return codes, is a failure.
    return status == ExitStatus::kUsage || status == ExitStatus::kNoModule ||
           status == ExitStatus::kHostFailure;
}

} // namespace

// Status 0 and the named ExitStatus codes get fixed words. Any other value is read as the module's
// own return code, so 3 gives "the module returned 3".
std::string describeStatus(int status) {
    switch (status) {
    case 0:
        return "passed";
    case ExitStatus::kUsage:
        return "usage error";
    case ExitStatus::kBadImage:
        return "module image refused";
    case ExitStatus::kNoModule:
        return "module file cannot be read";
    case ExitStatus::kUnknownService:
        return "unknown firmware service";
    case ExitStatus::kGuestFault:
        return "guest fault";
    case ExitStatus::kTimeLimit:
        return "time limit";
    case ExitStatus::kAborted:
        return "aborted";
    case ExitStatus::kDeadlock:
        return "deadlock";
    case ExitStatus::kStopped:
        return "stopped";
    case ExitStatus::kHostFailure:
        return "host failure";
    case ExitStatus::kPictureDiffers:
        return "picture differs";
    case ExitStatus::kHang:
        return "hang";
    case ExitStatus::kScheduleFails:
        return "a schedule makes the run go wrong";
    default:
        return "the module returned " + std::to_string(status);
    }
}

std::string describeEnding(int status, sim::Outcome outcome, int32_t result) {
    // A status that does not come from how the guest ended (passed, an error, a differing picture)
    // is told by the status alone.
    if (status == 0 || isError(status) || status == ExitStatus::kPictureDiffers)
        return describeStatus(status);
    // Otherwise the outcome decides. Running falls back to the status. Returned shows the module's
    // full 32-bit result, which can differ from the status when the status is only its low byte or
    // was replaced by an option. Any other outcome gives its simulator name.
    switch (outcome) {
    case sim::Outcome::Running:
        return describeStatus(status);
    case sim::Outcome::Returned:
        return "the module returned " + std::to_string(result);
    default:
        return sim::outcomeName(outcome);
    }
}

std::string JUnitReport::xml() const {
    unsigned failures = 0, errors = 0;
    double total = 0;
    for (const JUnitCase& c : cases_) {
        // A nonzero status is counted once, either as an error or as a failure. For example,
        // statuses {0, 3, kUsage} give tests=3 failures=1 errors=1.
        if (c.status != 0)
            ++(isError(c.status) ? errors : failures);
        total += c.seconds;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The testsuites and testsuite elements carry the same counts and time, since a report holds
    // exactly one suite.
    out += "<testsuites tests=\"" + std::to_string(cases_.size()) + "\" failures=\"" +
           std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\" time=\"" +
           seconds(total) + "\">\n";
    out += "  <testsuite name=\"" + escaped(suite_) + "\" tests=\"" +
           std::to_string(cases_.size()) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"" + std::to_string(errors) + "\" skipped=\"0\" time=\"" + seconds(total) +
           "\">\n";
    for (const JUnitCase& c : cases_) {
        // The classname is the suite name, so the cases are grouped under the batch file. The
        // status attribute carries the raw exit status beside the usual fields.
        out += "    <testcase classname=\"" + escaped(suite_) + "\" name=\"" + escaped(c.name) +
               "\" time=\"" + seconds(c.seconds) + "\" status=\"" + std::to_string(c.status) +
               "\"";
        if (c.status == 0) {
            out += "/>\n";
            continue;
        }
        // "what" reads "exit status N: " followed by the ending, or by describeStatus when no
        // ending was given. It serves as both the type and the element's text. The message
        // attribute prefers the first line the simulator printed and falls back to "what".
        const std::string what = "exit status " + std::to_string(c.status) + ": " +
                                 (c.ending.empty() ? describeStatus(c.status) : c.ending);
        const std::string message = c.message.empty() ? what : c.message;
        const char* element = isError(c.status) ? "error" : "failure";
        out += ">\n      <" + std::string(element) + " message=\"" + escaped(message) +
               "\" type=\"" + escaped(what) + "\">" + escaped(what) + "</" + element +
               ">\n    </testcase>\n";
    }
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

void JUnitReport::write(const std::string& path) const {
    // Binary mode writes the '\n' line ends unchanged. trunc replaces an older report.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << xml();
    file.close();
    // The stream is tested after close, so a failure while flushing the buffered text is caught as
    // well as a failed open.
    if (!file)
        throw frontend::Error("cannot write the JUnit report '" + path + "'");
}

} // namespace vandro::cli
