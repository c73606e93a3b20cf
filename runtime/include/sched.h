/*
 * The module's <sched.h>: picolibc's, and sched_yield, which picolibc
 * declares only where it knows of threads (runtime/sched_yield.cpp).
 */
#ifndef RUNTIME_SCHED_H
#define RUNTIME_SCHED_H

#include_next <sched.h>

#ifdef __cplusplus
extern "C" {
#endif

int sched_yield(void);

/* One processor and one policy (runtime/sched_param.cpp): SCHED_OTHER with
   priority 0; asking for another is refused (EPERM for the real-time
   policies, EINVAL for what is no policy); an affinity must include
   processor 0. */
int sched_get_priority_min(int policy);
int sched_get_priority_max(int policy);
int sched_getparam(pid_t pid, struct sched_param* param);
int sched_setparam(pid_t pid, const struct sched_param* param);
int sched_getscheduler(pid_t pid);
int sched_setscheduler(pid_t pid, int policy, const struct sched_param* param);

#ifndef _SYS_CPUSET_H_
#define CPU_SETSIZE 32
typedef struct {
    unsigned long __bits[1];
} cpu_set_t;
#define CPU_ZERO(set) ((set)->__bits[0] = 0)
#define CPU_SET(cpu, set) ((cpu) < CPU_SETSIZE ? ((set)->__bits[0] |= 1UL << (cpu)) : 0)
#define CPU_CLR(cpu, set) ((cpu) < CPU_SETSIZE ? ((set)->__bits[0] &= ~(1UL << (cpu))) : 0)
#define CPU_ISSET(cpu, set) ((cpu) < CPU_SETSIZE ? ((set)->__bits[0] >> (cpu)) & 1 : 0)
#define CPU_COUNT(set) __builtin_popcountl((set)->__bits[0])
int sched_getaffinity(pid_t pid, size_t size, cpu_set_t* set);
int sched_setaffinity(pid_t pid, size_t size, const cpu_set_t* set);
#endif
int sched_getcpu(void);

#ifdef __cplusplus
}
#endif

#endif
