// ftime: the wall clock to the millisecond, in universal time (the console
// keeps no time zone: timezone and dstflag are 0).
#include <sys/time.h>
#include <sys/timeb.h>

extern "C" int ftime(struct timeb* now) {
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0)
        return -1;
    now->time = tv.tv_sec;
    now->millitm = static_cast<unsigned short>(tv.tv_usec / 1000);
    now->timezone = 0;
    now->dstflag = 0;
    return 0;
}
