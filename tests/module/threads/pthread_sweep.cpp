// A careful program that uses POSIX threads as a desktop program does:
// joinable and detached workers that share a counter under a mutex and a
// condition, report through a semaphore and keep a buffer of their own under
// a key. Every call that can fail is checked; whatever fails, it waits for
// the workers it started, gives back what it took and returns 1. It returns
// 0 when everything worked and the counts add up, and 2 when a call failed
// in a way POSIX does not allow (pthread_create refused without EAGAIN).
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdlib.h>

namespace {

constexpr int kJoinable = 3;
constexpr int kDetached = 2;
constexpr int kRounds = 10;

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
sem_t finished;
pthread_key_t bufferKey;
int counter;
int workerFailures;

void freeBuffer(void* buffer) {
    free(buffer);
}

// Adds kRounds to the counter; its buffer stays under the key until the
// thread ends (a joinable worker's destructor frees it) or, for a detached
// worker, which the program does not wait to end, until it is done.
void* work(void* detached) {
    bool ok = true;
    void* buffer = malloc(256);
    if (buffer == nullptr || pthread_setspecific(bufferKey, buffer) != 0) {
        free(buffer);
        buffer = nullptr;
        ok = false;
    }
    for (int round = 0; ok && round < kRounds; ++round) {
        pthread_mutex_lock(&lock);
        ++counter;
        pthread_cond_signal(&changed);
        pthread_mutex_unlock(&lock);
        sched_yield();
    }
    pthread_mutex_lock(&lock);
    if (!ok)
        ++workerFailures;
    pthread_mutex_unlock(&lock);
    if (detached != nullptr && buffer != nullptr) {
        pthread_setspecific(bufferKey, nullptr);
        free(buffer);
    }
    sem_post(&finished);
    return nullptr;
}

} // namespace

int main() {
    if (sem_init(&finished, 0, 0) != 0 || pthread_key_create(&bufferKey, freeBuffer) != 0)
        return 1;
    pthread_attr_t detachedAttr;
    pthread_attr_init(&detachedAttr);
    pthread_attr_setdetachstate(&detachedAttr, PTHREAD_CREATE_DETACHED);

    int result = 0;
    int started = 0;
    pthread_t joinable[kJoinable];
    int joinableStarted = 0;
    for (int i = 0; i < kJoinable + kDetached && result == 0; ++i) {
        const bool detached = i >= kJoinable;
        pthread_t thread;
        const int error = pthread_create(&thread, detached ? &detachedAttr : nullptr, work,
                                         detached ? &detachedAttr : nullptr);
        if (error != 0) {
            result = error == EAGAIN ? 1 : 2;
            break;
        }
        ++started;
        if (!detached)
            joinable[joinableStarted++] = thread;
    }
    // Watch the counter move while the workers run.
    pthread_mutex_lock(&lock);
    const int expected = started * kRounds;
    while (counter < expected && workerFailures == 0) {
        // A worker that failed signals nothing: the wait ends at the
        // module's first second at the latest (at once once it has passed),
        // and the loop looks again.
        struct timespec soon = {};
        soon.tv_sec = 1;
        if (pthread_cond_timedwait(&changed, &lock, &soon) == EINVAL)
            result = 2;
        pthread_mutex_unlock(&lock);
        sched_yield();
        pthread_mutex_lock(&lock);
    }
    pthread_mutex_unlock(&lock);
    for (int i = 0; i < started; ++i)
        sem_wait(&finished);
    for (int i = 0; i < joinableStarted; ++i)
        if (pthread_join(joinable[i], nullptr) != 0)
            result = 2;
    pthread_attr_destroy(&detachedAttr);
    pthread_key_delete(bufferKey);
    sem_destroy(&finished);
    if (result == 0 && (workerFailures != 0 || counter != started * kRounds))
        result = workerFailures != 0 ? 1 : 2;
    return result;
}
