/* A program as a newcomer writes it from the guide: a 640x480 16-bit screen,
   a worker thread fed through a semaphore, a timer that counts, and the pad
   read as joystick 0. The screen shows a square the hat moves; START (button
   7) ends it. What it did is printed, for the test to check. */
#include <SDL/SDL.h>
#include <stdio.h>

/* A 100 ms timer callback counts ticks. Each frame, the main loop polls joystick events, moves a
   yellow square on the hat and stops on button 7 or a quit event. It also posts the semaphore once
   per frame, so the worker thread adds one job under the mutex. At shutdown the counts are
   printed, jobs_done is set to -1 and one last post wakes the worker, which returns 7 for
   SDL_WaitThread to report. */
static SDL_sem* work;
static SDL_mutex* lock;
static int jobs_done;
static volatile int timer_ticks;

static int worker(void* unused) {
    (void)unused;
    for (;;) {
        SDL_SemWait(work);
        SDL_mutexP(lock);
        /* A negative count is the stop value set by main after it has printed the real count. */
        if (jobs_done < 0) {
            SDL_mutexV(lock);
            return 7;
        }
        ++jobs_done;
        SDL_mutexV(lock);
    }
}

static Uint32 count(Uint32 interval, void* unused) {
    (void)unused;
    /* Runs outside the main loop, hence the volatile counter; returning interval keeps it firing
       every 100 ms. */
    ++timer_ticks;
    return interval;
}

int main(int argc, char** argv) {
    SDL_Surface* screen;
    SDL_Joystick* pad;
    SDL_Thread* thread;
    SDL_TimerID timer;
    SDL_Rect square = {300, 220, 40, 40};
    int running = 1, frames = 0, result = 0;
    (void)argc, (void)argv;

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_JOYSTICK) < 0) {
        printf("init failed: %s\n", SDL_GetError());
        return 1;
    }
    screen = SDL_SetVideoMode(640, 480, 16, SDL_SWSURFACE);
    pad = SDL_JoystickOpen(0);
    if (!screen || !pad) {
        printf("no screen or pad: %s\n", SDL_GetError());
        return 1;
    }
    printf("screen %dx%d at %d bits, pad \"%s\" with %d buttons\n", screen->w, screen->h,
           screen->format->BitsPerPixel, SDL_JoystickName(0), SDL_JoystickNumButtons(pad));

    work = SDL_CreateSemaphore(0);
    lock = SDL_CreateMutex();
    thread = SDL_CreateThread(worker, NULL);
    timer = SDL_AddTimer(100, count, NULL);

    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_JOYHATMOTION) {
                /* Hat bits combine, so a diagonal moves both axes: UP|RIGHT gives y -40 and x +40. */
                if (event.jhat.value & SDL_HAT_UP) square.y -= 40;
                if (event.jhat.value & SDL_HAT_DOWN) square.y += 40;
                if (event.jhat.value & SDL_HAT_LEFT) square.x -= 40;
                if (event.jhat.value & SDL_HAT_RIGHT) square.x += 40;
                printf("hat %d\n", event.jhat.value);
            } else if (event.type == SDL_JOYBUTTONDOWN) {
                printf("button %d\n", event.jbutton.button);
                if (event.jbutton.button == 7)
                    running = 0;
            } else if (event.type == SDL_QUIT) {
                running = 0;
            }
        }
        /* One post per frame, and the worker counts one job per post. */
        SDL_SemPost(work);
        SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0, 0, 64));
        SDL_FillRect(screen, &square, SDL_MapRGB(screen->format, 255, 255, 0));
        SDL_Flip(screen);
        ++frames;
    }

    SDL_RemoveTimer(timer);
    /* Printing before storing -1 under the lock reports the final job count. */
    SDL_mutexP(lock);
    printf("frames %d, jobs done %d, timer ticks %d\n", frames, jobs_done, timer_ticks);
    jobs_done = -1;
    SDL_mutexV(lock);
    /* Without this post, a worker blocked in SDL_SemWait would never see -1, and SDL_WaitThread
       would not return. */
    SDL_SemPost(work);
    SDL_WaitThread(thread, &result);
    printf("worker ended with %d\n", result);
    SDL_JoystickClose(pad);
    SDL_DestroyMutex(lock);
    SDL_DestroySemaphore(work);
    SDL_Quit();
    return 0;
}
