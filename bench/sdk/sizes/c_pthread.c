/*
 * Starts one thread that adds one to a mutex-guarded counter and joins it, then prints a greeting;
 * it exits with zero only if the counter reached one.
 */
#include <pthread.h>
#include <stdio.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int counter;

static void* add(void* arg) {
    pthread_mutex_lock(&lock);
    counter += *(int*)arg;
    pthread_mutex_unlock(&lock);
    return NULL;
}

int main(void) {
    int one = 1;
    pthread_t thread;
    if (pthread_create(&thread, NULL, add, &one) != 0 || pthread_join(thread, NULL) != 0)
        return 1;
    printf("Hello, world\n");
    return counter == 1 ? 0 : 1;
}
