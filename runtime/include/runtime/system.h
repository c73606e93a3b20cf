/* What the runtime tells a program of the system it runs on: the one user,
   the one process, the machine's name. */
#ifndef RUNTIME_SYSTEM_H
#define RUNTIME_SYSTEM_H

#ifdef __cplusplus
extern "C" {
#endif

#define VANDRO_USER_NAME "player"
#define VANDRO_USER_ID 1000
#define VANDRO_PROCESS_ID 1
#define VANDRO_HOST_NAME "vandro"

/* The one user's home: the module's folder, without its last separator
   (runtime/user.cpp). */
const char* _user_home_folder(void);

#ifdef __cplusplus
}
#endif

#endif
