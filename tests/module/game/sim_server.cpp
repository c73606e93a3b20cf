#include "sim_server.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace game_e2e {

SimServer::SimServer(std::filesystem::path simulator) : simulator_(std::move(simulator)) {}

SimServer::~SimServer() {
    stop();
}

void SimServer::start() {
    // Close-on-exec from the start: a simulator that another thread starts
    // meanwhile must not inherit this one's pipes, or this one never sees
    // the end of its input.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make pipes for vandro-sim");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot start vandro-sim");
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        const std::string program = simulator_.string();
        execl(program.c_str(), program.c_str(), "--headless", "--batch", "-",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toSim_ = fdopen(in[1], "w");
    fromSim_ = fdopen(out[0], "r");
}

void SimServer::stop() {
    if (pid_ < 0)
        return;
    // End of input ends the batch.
    std::fclose(toSim_);
    std::fclose(fromSim_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

int SimServer::run(const std::vector<std::string>& args) {
    if (pid_ < 0)
        start();
    std::string line;
    for (const std::string& arg : args)
        line += '"' + arg + "\" ";
    line += '\n';
    // A simulator that died makes the write fail instead of ending the tests.
    std::signal(SIGPIPE, SIG_IGN);
    if (std::fputs(line.c_str(), toSim_) < 0 || std::fflush(toSim_) != 0) {
        stop();
        return -1;
    }
    // "vandro-sim: -:LINE: exit status N" ends the scenario.
    char text[512];
    while (std::fgets(text, sizeof text, fromSim_)) {
        const std::string reply = text;
        const size_t at = reply.find("exit status ");
        if (reply.rfind("vandro-sim: -:", 0) == 0 && at != std::string::npos)
            return std::atoi(reply.c_str() + at + 12);
    }
    stop();
    return -1;
}

} // namespace game_e2e
