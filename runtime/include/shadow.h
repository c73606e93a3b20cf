/*
 * The module's <shadow.h>: the one user has no password kept anywhere
 * (runtime/shadow.cpp): getspnam finds no entry (ENOENT), as for a user
 * without one.
 */
#ifndef _SHADOW_H
#define _SHADOW_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

struct spwd {
    char* sp_namp;
    char* sp_pwdp;
    long sp_lstchg;
    long sp_min;
    long sp_max;
    long sp_warn;
    long sp_inact;
    long sp_expire;
    unsigned long sp_flag;
};

struct spwd* getspnam(const char* name);
struct spwd* getspent(void);
void setspent(void);
void endspent(void);
struct spwd* sgetspent(const char* text);

#ifdef __cplusplus
}
#endif

#endif
