/* A pool of worker threads, as desktop programs write one: jobs go into a
   queue under a mutex, a condition variable wakes the workers, a semaphore
   counts the results, a key keeps each worker's tally (its destructor adds
   it to the total), and pthread_once sets up the table they share. The jobs
   come in batches, a kernel tick apart, and each takes a while, part of it
   under the lock: the producer wakes in the middle of a job, often while a
   worker holds the lock it wants. Prints what it computed and returns 0 when
   the sums add up. */
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>

#define WORKERS 4
#define JOBS 100
#define BATCH 10
#define WORK 20000

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t work_ready = PTHREAD_COND_INITIALIZER;
static sem_t results;
static pthread_once_t table_once = PTHREAD_ONCE_INIT;
static pthread_key_t tally_key;

static int queue[JOBS];
static int queued, taken, closing;
static long sum, tallied;
static int squares[JOBS + 1];
static int table_setups;

static void setup_table(void) {
    for (int i = 0; i <= JOBS; ++i)
        squares[i] = i * i;
    ++table_setups;
}

/* Work that takes time and always comes to 0. */
static long busy(int job) {
    volatile unsigned acc = (unsigned)job;
    for (int i = 0; i < WORK; ++i)
        acc = acc * 33u + (unsigned)i;
    return acc == 1u ? 1 : 0;
}

static void add_tally(void* tally) {
    pthread_mutex_lock(&lock);
    tallied += *(long*)tally;
    pthread_mutex_unlock(&lock);
    free(tally);
}

static void* worker(void* arg) {
    (void)arg;
    pthread_once(&table_once, setup_table);
    long* tally = calloc(1, sizeof *tally);
    if (tally == NULL || pthread_setspecific(tally_key, tally) != 0) {
        free(tally);
        return (void*)1;
    }
    for (;;) {
        pthread_mutex_lock(&lock);
        while (taken == queued && !closing)
            pthread_cond_wait(&work_ready, &lock);
        if (taken == queued) {
            pthread_mutex_unlock(&lock);
            return NULL;
        }
        int job = queue[taken++];
        pthread_mutex_unlock(&lock);
        *tally += squares[job] + busy(job);
        pthread_mutex_lock(&lock);
        sum += job + busy(job);
        pthread_mutex_unlock(&lock);
        sem_post(&results);
    }
}

int main(void) {
    pthread_t threads[WORKERS];
    if (sem_init(&results, 0, 0) != 0 || pthread_key_create(&tally_key, add_tally) != 0)
        return 1;
    for (int i = 0; i < WORKERS; ++i)
        if (pthread_create(&threads[i], NULL, worker, NULL) != 0)
            return 1;
    for (int i = 1; i <= JOBS; ++i) {
        pthread_mutex_lock(&lock);
        queue[queued++] = i;
        pthread_cond_signal(&work_ready);
        pthread_mutex_unlock(&lock);
        /* A batch queued: the producer lets the workers run until the next tick. */
        if (i % BATCH == 0)
            sched_yield();
    }
    for (int i = 0; i < JOBS; ++i)
        sem_wait(&results);
    pthread_mutex_lock(&lock);
    closing = 1;
    pthread_cond_broadcast(&work_ready);
    pthread_mutex_unlock(&lock);
    int failed = 0;
    for (int i = 0; i < WORKERS; ++i) {
        void* result;
        if (pthread_join(threads[i], &result) != 0 || result != NULL)
            ++failed;
    }
    printf("pthreads: jobs %d, sum %ld, squares %ld, table set up %d time(s), %d failed\n", JOBS,
           sum, tallied, table_setups, failed);
    return sum == JOBS * (JOBS + 1) / 2 && tallied == 338350 && table_setups == 1 && failed == 0
               ? 0
               : 1;
}
