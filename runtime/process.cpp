// Processes on a console that runs one program: the module can start no
// other. fork, vfork, the exec family and posix_spawn fail with ENOSYS; the
// module has no child, so wait and waitpid answer ECHILD, as they do for any
// process without children.
#include <errno.h>
#include <spawn.h>
#include <stdarg.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int unsupported() {
    errno = ENOSYS;
    return -1;
}

int noChild() {
    errno = ECHILD;
    return -1;
}

} // namespace

extern "C" {

pid_t fork(void) {
    return unsupported();
}

pid_t vfork(void) {
    return unsupported();
}

int execve(const char* path, char* const argv[], char* const envp[]) {
    (void)path;
    (void)argv;
    (void)envp;
    return unsupported();
}

int execv(const char* path, char* const argv[]) {
    return execve(path, argv, nullptr);
}

int execvp(const char* file, char* const argv[]) {
    return execve(file, argv, nullptr);
}

int execvpe(const char* file, char* const argv[], char* const envp[]) {
    return execve(file, argv, envp);
}

int fexecve(int fd, char* const argv[], char* const envp[]) {
    (void)fd;
    return execve(nullptr, argv, envp);
}

int execl(const char* path, const char* arg, ...) {
    (void)arg;
    return execve(path, nullptr, nullptr);
}

int execle(const char* path, const char* arg, ...) {
    (void)arg;
    return execve(path, nullptr, nullptr);
}

int execlp(const char* file, const char* arg, ...) {
    (void)arg;
    return execve(file, nullptr, nullptr);
}

// posix_spawn answers the error instead of setting errno.
int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    (void)pid;
    (void)path;
    (void)actions;
    (void)attributes;
    (void)argv;
    (void)envp;
    return ENOSYS;
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    return posix_spawn(pid, file, actions, attributes, argv, envp);
}

pid_t wait(int* status) {
    (void)status;
    return noChild();
}

pid_t waitpid(pid_t pid, int* status, int options) {
    (void)pid;
    (void)status;
    (void)options;
    return noChild();
}

} // extern "C"
