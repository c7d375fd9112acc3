/* The splash-screen library's interface for host programs. */
#ifndef LUMISCREEN_H
#define LUMISCREEN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Chooses a splash for the application key and shows it on a thread of the
   library's own; returns 0 once it is shown or has failed (which is silent). */
int vsxDisplaySplashScreen(const char* app_key);
/* The same with the splash that this application showed last. */
int vsxDisplayLastSplashScreen(const char* app_key);
/* Returns when the splash shown has ended (its time ran out, or the user
   ended it); at once when none is shown. */
void vsxRemoveSplashScreen(void);
/* From now on a clicked hot spot hands its address to `buffer` instead of
   opening the browser. `*size` holds the buffer's size; after the removal it
   holds the address's length, 0 when nothing was clicked, or -1 when the
   address did not fit (the buffer then holds its beginning). */
void vsxHandleHotspotsLocally(char* buffer, int* size);
/* Does nothing; kept for hosts that call it. */
void vsxDeinitialize(void);

#ifdef __cplusplus
}
#endif

#endif
